#pragma once

#include "base/FileRead.h"
#include "base/Quoted.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumbera {

// A fault in the content being packed (bad template, unknown dependency, cycle, unreadable file). The message
// is the one line the user sees; `lumbera pack` turns it into status 1.
class PackError : public std::runtime_error {
public:
    explicit PackError(const std::string& message) : std::runtime_error(message) {}
};

// The bytes of a file of the content, or a PackError naming what it is ("content file", "dependency file").
inline std::string ReadPackFile(const std::filesystem::path& path, std::string_view what) {
    std::string whyNot;
    auto bytes = ReadWholeFile(path, &whyNot);
    if (!bytes) throw PackError("Cannot read " + std::string(what) + " " + Quoted(path) + ": " + whyNot);
    return std::move(*bytes);
}

} // namespace lumbera
