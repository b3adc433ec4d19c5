#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

// A file read at byte offsets through one window of its content: reads that fall inside the window cost no
// system call, so the many small entries of an archive, read in file order, take a few large reads. Views it
// hands out stay valid until the next read. One thread at a time.
class FileWindow {
public:
    static constexpr size_t kWindowSize = size_t(64) << 10;

    // Nullopt with the system's reason when the file cannot be opened.
    static std::optional<FileWindow> Open(const std::string& path, std::string& error);

    uint64_t Size() const { return size_; }
    // size bytes at offset into out (a view into the window or a buffer of this reader); false when the file
    // ends before them or the read fails.
    bool Read(uint64_t offset, size_t size, std::string_view& out);

private:
    FileWindow() = default;
    bool Load(uint64_t offset, size_t size, std::string& into);

    std::unique_ptr<std::ifstream> file_; // unbuffered: the window is the buffer
    uint64_t size_ = 0;
    uint64_t windowStart_ = 0;
    std::string window_;
    std::string large_; // reads larger than the window
};

} // namespace lumbera
