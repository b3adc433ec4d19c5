/*
 * Serves byte ranges of a file from a buffer of up to kWindowSize bytes. Read answers from the
 * window if it holds the whole range and otherwise refills it starting at the requested offset;
 * larger requests go to a separate buffer and leave the window as it was.
 */
#include "engine/bundle/FileWindow.h"

#include <cerrno>
#include <cstring>

namespace lumbera {

std::optional<FileWindow> FileWindow::Open(const std::string& path, std::string& error) {
    FileWindow reader;
    reader.file_ = std::make_unique<std::ifstream>();
    // Comes before open because some standard libraries ignore it on an open file.
    reader.file_->rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    reader.file_->open(path, std::ios::binary);
    if (!*reader.file_) {
        // The stream need not set errno, hence the fallback.
        error = std::strerror(errno ? errno : ENOENT);
        return std::nullopt;
    }
    const auto end = reader.file_->rdbuf()->pubseekoff(0, std::ios::end, std::ios::in);
    if (end < 0) {
        error = "cannot find the size of the file";
        return std::nullopt;
    }
    reader.size_ = uint64_t(end);
    return reader;
}

bool FileWindow::Load(uint64_t offset, size_t size, std::string& into) {
    into.resize(size);
    auto* buf = file_->rdbuf();
    if (buf->pubseekpos(std::streamoff(offset), std::ios::in) != std::streampos(std::streamoff(offset))) return false;
    size_t done = 0;
    while (done < size) {
        const std::streamsize n = buf->sgetn(into.data() + done, std::streamsize(size - done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool FileWindow::Read(uint64_t offset, size_t size, std::string_view& out) {
    // Compares by subtraction, since offset + size could overflow.
    if (offset > size_ || size > size_ - offset) return false;
    if (offset >= windowStart_ && offset - windowStart_ + size <= window_.size()) {
        out = std::string_view(window_).substr(size_t(offset - windowStart_), size);
        return true;
    }
    if (size > kWindowSize) {
        if (!Load(offset, size, large_)) return false;
        out = large_;
        return true;
    }
    // Shortened near the end of the file: offset 60000 of 70000 bytes loads 10000. The range check
    // above ensures that this covers size.
    const size_t fill = size_t(std::min<uint64_t>(kWindowSize, size_ - offset));
    if (!Load(offset, fill, window_)) {
        window_.clear(); // a failed fill leaves nothing that looks read
        return false;
    }
    windowStart_ = offset;
    out = std::string_view(window_).substr(0, size);
    return true;
}

} // namespace lumbera
