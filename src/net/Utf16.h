#pragma once

#include <string>
#include <string_view>

namespace lumbera {

// UTF-8 text to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD. Zero units are kept.
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace lumbera
