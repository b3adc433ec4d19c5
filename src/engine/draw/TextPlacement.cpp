/*
 * Turns a UI item's screen corners into a per-unit frame and derives a text's glyph size from it;
 * PlaceText rejects empty rectangles before FrameOf divides by their sides.
 */
#include "engine/draw/TextPlacement.h"

#include "engine/ui/Text.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace lumbera {

ScreenFrame FrameOf(const DrawItem& item, const Rect& local) {
    return {item.corners[0], (item.corners[3] - item.corners[0]) / local.width,
            (item.corners[1] - item.corners[0]) / local.height};
}

std::optional<TextPlacement> PlaceText(const DrawItem& item, const Text& text) {
    TextPlacement p;
    p.font = text.FontInUse();
    if (!p.font || text.GetText().empty()) return std::nullopt;
    p.local = item.rect->GetRect();
    // Written as a negated test so that NaN sides are refused too.
    if (!(p.local.width > 0) || !(p.local.height > 0)) return std::nullopt;
    p.visible = std::min(text.VisibleLines(), text.Layout().lines.size());
    if (p.visible == 0) return std::nullopt;
    p.frame = FrameOf(item, p.local);
    p.scale = glm::length(p.frame.right);
    const float pixels = float(text.FontSize()) * p.scale;
    if (!std::isfinite(pixels) || pixels < 0.5f) return std::nullopt;
    p.pixelSize = int(std::lround(pixels));
    // A size of 2400 pixels is cut to 1024 and magnify becomes about 2.34, which makes up the
    // difference.
    if (p.pixelSize > TextPlacement::kMaxGlyphPixels) {
        p.pixelSize = TextPlacement::kMaxGlyphPixels;
        p.magnify = pixels / float(p.pixelSize);
    }
    return p;
}

} // namespace lumbera
