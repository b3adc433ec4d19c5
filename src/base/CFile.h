#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace lumbera {

// Closes a C stream on scope exit; a close whose status matters is made by hand with release() first.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The system's words for an errno value, for diagnostics; a zero (no value set) says so.
inline std::string ErrnoReason(int error) { return error ? std::strerror(error) : "unknown error"; }

} // namespace lumbera
