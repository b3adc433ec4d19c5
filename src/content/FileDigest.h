#pragma once

#include <stdexcept>
#include <string>

namespace lumbera {

// A file that could not be read for its digest, with the path and the system's reason.
struct FileDigestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The MD5 of the file's bytes as 32 lowercase hexadecimal digits, read in chunks. Throws FileDigestError
// ("Cannot read file '<path>': <why>").
std::string FileMd5Hex(const std::string& file);

} // namespace lumbera
