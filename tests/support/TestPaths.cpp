/*
 * Locates the source tree and the executable, with an environment variable taking precedence over
 * the path compiled in, and gives tests scratch directories.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace lumbera::test {

std::filesystem::path SourceDir() {
    const char* dir = std::getenv("LUMBERA_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(LUMBERA_SOURCE_DIR_DEFAULT);
}

std::filesystem::path LumberaExe() {
    const char* exe = std::getenv("LUMBERA_EXE");
    return exe ? std::filesystem::path(exe) : std::filesystem::path(LUMBERA_EXE_DEFAULT);
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() / ("lumbera-test-" + std::to_string(rd()));
        // False means the name is already taken, so the loop draws another number; other errors
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

} // namespace lumbera::test
