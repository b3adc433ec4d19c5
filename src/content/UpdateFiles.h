#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

// Whether a path from a server's update list stays inside the download folder: relative, "/"-separated, no
// "." or ".." segment, no backslash, no NUL.
bool IsSafeListedPath(std::string_view path);

// Moves `staged` over `target` in one step: at any moment the target is the old file or the new one. The reason
// when it could not.
std::optional<std::string> MoveOver(const std::string& staged, const std::string& target);

// Writes `bytes` to "<path>.part", removes `path` and moves the staged copy in. At any moment the path holds
// the old or the whole new bytes, or nothing while "<path>.part" holds the whole new bytes (the caller takes
// a whole staged copy back). Not a rename over the old file: ext4 then forces the new file's data out to disk
// at once, which for a file rewritten after every download was most of an update's time. The reason (with
// the system's message) when it could not; the staged copy is removed then.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace lumbera
