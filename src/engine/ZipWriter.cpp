/*
 * Queues pairs of path and bytes in call order; Write returns false with an error text.
 */
#include "engine/ZipWriter.h"

namespace lumbera {

void ZipWriter::Add(std::string path, std::string bytes) { entries_.emplace_back(std::move(path), std::move(bytes)); }

bool ZipWriter::Write(const std::filesystem::path&, std::string& error) const {
    error = "not implemented";
    return false;
}

} // namespace lumbera
