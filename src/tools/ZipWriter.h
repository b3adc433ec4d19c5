#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumbera {

// Writes a zip archive whose bytes depend on its entries only: sorted by path, modification time
// 2020-01-01 00:00:00, regular-file attributes 0644, deflate at level 9 (so the same zlib gives the same bytes).
class ZipWriter {
public:
    // A later entry of the same path replaces the earlier one.
    void Add(std::string path, std::string bytes);

    // Writes beside path, then moves the file into place, so a failed write leaves no partial archive.
    // Folders are made as needed. False with error set on failure.
    bool Write(const std::filesystem::path& path, std::string& error) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace lumbera
