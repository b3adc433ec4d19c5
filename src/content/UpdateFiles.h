#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

// Whether a path from a server's update list stays inside the download folder: relative, "/"-separated, no
// "." or ".." segment, no backslash, no NUL.
bool IsSafeListedPath(std::string_view path);

// Writes `bytes` to "<path>.part" and renames it over `path`, so the file is either the old one or the whole
// new one at any moment. The reason (with the system's message) when it could not; the staged copy is removed.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace lumbera
