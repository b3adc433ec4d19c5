#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lumbera {

// Content is addressed by names whose case need not match the files' ("UI/Login" for ui/login): each path
// segment matches exactly, or else without case (the first in byte order when several do).

// The entry of dir called name; nullopt when there is none.
std::optional<std::filesystem::path> ChildNoCase(const std::filesystem::path& dir, std::string_view name);
// The regular file below root that the "/"-separated relative path names; nullopt when there is none.
std::optional<std::filesystem::path> FileNoCase(const std::filesystem::path& root, std::string_view relative);

} // namespace lumbera
