/*
 * Computes a file's MD5 by feeding it to the hash in 64 KiB chunks, and turns each failure it
 * detects into a FileDigestError through Fail.
 */
#include "content/FileDigest.h"

#include "base/CFile.h"
#include "base/Md5.h"
#include "base/Quoted.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace lumbera {

namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& path, const std::string& why) {
    throw FileDigestError("Cannot " + action + " " + Quoted(path) + ": " + why);
}

} // namespace

std::string FileMd5Hex(const std::string& file) {
    // The system would stop the name at the NUL and read some other file.
    if (file.find('\0') != std::string::npos) Fail("read file", file, "the path holds a NUL character");
    std::error_code ec;
    // On some systems a directory opens as a stream and fails only when read, so it is ruled out
    // first, with a clear reason.
    if (std::filesystem::is_directory(file, ec)) Fail("read file", file, std::strerror(EISDIR));
    // Cleared so that a value left by an earlier call is not given as the reason.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("read file", file, ErrnoReason(errno ? errno : ENOENT));
    Md5 md5;
    char chunk[64 * 1024];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last, short read sets the stream's fail state but still delivers bytes, so gcount
        // decides, not the state. An empty file adds nothing and gives the MD5 of no bytes.
        if (in.gcount() > 0) md5.Update(std::string_view(chunk, static_cast<size_t>(in.gcount())));
    }
    if (in.bad()) Fail("read file", file, ErrnoReason(errno ? errno : EIO));
    return md5.Hex();
}

} // namespace lumbera
