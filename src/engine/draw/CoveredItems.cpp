#include "engine/draw/CoveredItems.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumbera {

namespace {

bool AxisAligned(const DrawItem& item) {
    const auto& c = item.corners; // bottom-left, top-left, top-right, bottom-right
    return c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y && c[0].x < c[3].x &&
           c[0].y < c[1].y;
}

int Clamped(double v) {
    return int(std::clamp(v, double(std::numeric_limits<int>::min() / 2), double(std::numeric_limits<int>::max() / 2)));
}

} // namespace

// Cuts a box to the whole pixels its item's clip can let through.
void CoveredItems::ClipTo(Box& box, const std::optional<Rect>& clip) {
    if (!clip) return;
    box.x0 = std::max(box.x0, Clamped(std::floor(clip->x)));
    box.y0 = std::max(box.y0, Clamped(std::floor(clip->y)));
    box.x1 = std::min(box.x1, Clamped(std::ceil(clip->x + clip->width)));
    box.y1 = std::min(box.y1, Clamped(std::ceil(clip->y + clip->height)));
}

void CoveredItems::Find(const std::vector<DrawItem>& items, const std::function<bool(const DrawItem&)>& opaque,
                        std::vector<bool>& hidden) {
    hidden.assign(items.size(), false);
    covers_.clear();
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& item = items[i];
        if (!item.visible || item.color.a <= 0.0f) continue;
        const Rect& r = item.screenRect;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) continue;
        Box touched{Clamped(std::floor(r.x)), Clamped(std::floor(r.y)), Clamped(std::ceil(r.x + r.width)),
                    Clamped(std::ceil(r.y + r.height))};
        ClipTo(touched, item.clip);
        if (touched.x1 <= touched.x0 || touched.y1 <= touched.y0) continue; // draws nothing anyway
        if (std::any_of(covers_.begin(), covers_.end(), [&](const Box& b) { return b.Contains(touched); })) {
            hidden[i] = true;
            continue;
        }
        if (covers_.size() >= kMaxCovers || !AxisAligned(item) || !opaque(item)) continue;
        // The pixels it surely fills: those whose centres lie strictly inside it (and inside its clip's whole
        // pixels); it touches at most those from floor(min) to ceil(max).
        Box filled{Clamped(std::floor(r.x - 0.5f) + 1), Clamped(std::floor(r.y - 0.5f) + 1),
                   Clamped(std::ceil(r.x + r.width - 0.5f)), Clamped(std::ceil(r.y + r.height - 0.5f))};
        ClipTo(filled, item.clip);
        if (filled.x1 > filled.x0 && filled.y1 > filled.y0) covers_.push_back(filled);
    }
}

} // namespace lumbera
