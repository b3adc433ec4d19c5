#include "base/FileRead.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumbera {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* whyNot) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // A folder opens as a stream on some systems and then reads as empty.
        if (whyNot) *whyNot = std::strerror(EISDIR);
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (whyNot) *whyNot = std::strerror(errno ? errno : ENOENT);
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        if (whyNot) *whyNot = std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return std::move(bytes).str();
}

} // namespace lumbera
