/*
 * Gives a view into the stored bytes, not a copy, so it must not outlive the asset.
 */
#include "engine/assets/TextAsset.h"

namespace lumbera {

std::string_view TextAsset::Text() const {
    std::string_view text = bytes_;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

} // namespace lumbera
