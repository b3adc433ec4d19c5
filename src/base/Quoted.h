#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumbera {

// A name or path as messages show it: 'ui/login'.
inline std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
inline std::string Quoted(const char* text) { return Quoted(std::string_view(text)); }
inline std::string Quoted(const std::string& text) { return Quoted(std::string_view(text)); }
inline std::string Quoted(const std::filesystem::path& path) { return Quoted(std::string_view(path.string())); }

} // namespace lumbera
