#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumbera {

// The whole content of a file, or nullopt with the system's reason ("No such file or directory",
// "Is a directory") in whyNot when given.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* whyNot = nullptr);

} // namespace lumbera
