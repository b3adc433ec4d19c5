#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumbera {

// The code point that starts at `at`, moving `at` past it. A malformed or cut-off sequence reads as one
// U+FFFD per byte, so every byte of any input belongs to exactly one character.
char32_t DecodeUtf8(std::string_view utf8, size_t& at);

// Appends the code point's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t cp);

// The bytes as valid UTF-8 text, as a text decoder gives them: malformed sequences become U+FFFD.
std::string DecodeUtf8Text(std::string_view bytes);

// Whether the byte continues a character rather than starting one.
inline bool Utf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

} // namespace lumbera
