#pragma once

#include "base/FileRead.h"
#include "platform_if/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

// Reading what a run of the client or a command left: its output text, its files, its screenshot.
namespace lumbera::test {

// The line a headless run prints when it has no OpenGL ES to draw with; the drawing tests skip on it.
inline constexpr const char* kUndrawn = "lumbera: no OpenGL ES for drawing: ";
// The examples' window, the size of their screenshots.
inline constexpr int kExampleWidth = 720, kExampleHeight = 1280;

inline std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
inline size_t LineCount(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

// How often part occurs in text, overlaps included.
inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every file below a folder, by its relative path, with its bytes; none when the folder is not there.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    if (!std::filesystem::exists(root)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        out[e.path().lexically_relative(root).generic_string()] = ReadWholeFile(e.path()).value_or("");
    }
    return out;
}

// A pixel of a screenshot, rows counted from the top.
inline std::array<int, 3> RgbAt(const PixelImage& image, int x, int yFromTop) {
    const uint8_t* p = image.rgba.data() + (size_t(yFromTop) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

} // namespace lumbera::test
