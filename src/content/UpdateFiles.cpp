/*
 * Checks paths from an update list and puts downloaded bytes in place of old files. ReplaceFile
 * writes a staged copy first and hands it to MoveOver for the final rename.
 */
#include "content/UpdateFiles.h"

#include "base/CFile.h"
#include "base/Quoted.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace lumbera {

bool IsSafeListedPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Runs up to and including size(), so the part after a trailing slash is looked at too. Whole
    // segments are compared: "a/../b" is refused, "a..b" is accepted.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string staged = path + ".part";
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        std::error_code ec;
        std::filesystem::remove(staged, ec);
        return why;
    };
    // Takes the error number by value, before removing the staged file can overwrite errno.
    const auto failWrite = [&](int error) { return fail("Cannot write " + Quoted(path) + ": " + ErrnoReason(error)); };
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(staged.c_str(), "wb"));
    if (!out) return failWrite(errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() || std::fflush(out.get()) != 0)
        return failWrite(errno);
    // The stream is released first because fclose ends it even when it reports an error; closing
    // it twice would be undefined.
    if (std::fclose(out.release()) != 0) return failWrite(errno);
    std::error_code ec;
    // A missing file sets no error, so a first write passes here.
    std::filesystem::remove(path, ec);
    if (ec) return fail("Cannot replace " + Quoted(path) + ": " + ec.message());
    if (std::optional<std::string> why = MoveOver(staged, path)) return fail(*why);
    return std::nullopt;
}

std::optional<std::string> MoveOver(const std::string& staged, const std::string& target) {
    std::error_code ec;
    std::filesystem::rename(staged, target, ec);
    if (ec) return "Cannot move " + Quoted(staged) + " to " + Quoted(target) + ": " + ec.message();
    return std::nullopt;
}

} // namespace lumbera
