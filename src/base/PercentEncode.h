#pragma once

#include <string>
#include <string_view>

namespace lumbera {

// The bytes as a URL query value: letters, digits and "-._~" stay, every other byte becomes %XX (upper-case
// hex), so no value can end its key, add another or change the path.
std::string PercentEncode(std::string_view bytes);

} // namespace lumbera
