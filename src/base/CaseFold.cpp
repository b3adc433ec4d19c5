/*
 * Folds and compares text one byte at a time through the header's Lower(char).
 */
#include "base/CaseFold.h"

namespace lumbera {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding never changes a length, so unequal sizes cannot match; this also keeps b[i] in
    // range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

} // namespace lumbera
