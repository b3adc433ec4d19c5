#pragma once

#include <filesystem>
#include <string>

namespace lumbera::test {

// The source tree (for fixtures and examples) and the built executable, passed in by CTest.
std::filesystem::path SourceDir();
std::filesystem::path LumberaExe();

// A fresh empty directory under the system temp folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // Writes text to a file below the directory, creating folders; returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

} // namespace lumbera::test
