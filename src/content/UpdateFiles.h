#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

// Whether a path from a server's update list stays inside the download folder: relative, "/"-separated, no
// "." or ".." segment, no backslash, no NUL.
bool IsSafeListedPath(std::string_view path);

// Moves `staged` to `target`, replacing it. The old target is removed first and the staged file renamed to a
// free name: on ext4 a rename over an existing file forces the new file's data out to disk at once, which
// made every replaced file cost a disk write. The reason when it could not.
std::optional<std::string> MoveOver(const std::string& staged, const std::string& target);

// Writes `bytes` to "<path>.part", then moves it over `path` (MoveOver). At any moment the path holds the old
// or the whole new bytes, or nothing while "<path>.part" holds the whole new bytes. The reason (with the
// system's message) when it could not; the staged copy is removed then.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace lumbera
