#pragma once

#include <string>
#include <string_view>

namespace lumbera {

// Names (bundles, assets, extensions, paths) compare without case in ASCII; other bytes stay as they are,
// so UTF-8 names fold the same on every machine whatever its locale.
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
std::string Lower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace lumbera
