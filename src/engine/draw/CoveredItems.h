#pragma once

#include "engine/ui/DrawItem.h"

#include <functional>
#include <vector>

namespace lumbera {

// Which items of a draw list a later opaque item hides completely, so drawing them would change no pixel:
// windows stacked on one another then cost what the top one costs. An item hides what lies wholly inside the
// pixels it fills (its unrotated rectangle within its clip) when opaque(item) says it covers them with full
// alpha. Only up to kMaxCovers such rectangles are tracked (the first found, from the top down), which bounds
// the cost per item.
class CoveredItems {
public:
    static constexpr size_t kMaxCovers = 64;

    // hidden[i] is true for each item that is covered; items is in drawing order.
    void Find(const std::vector<DrawItem>& items, const std::function<bool(const DrawItem&)>& opaque,
              std::vector<bool>& hidden);

private:
    struct Box {
        int x0, y0, x1, y1; // pixels [x0, x1) x [y0, y1)
        bool Contains(const Box& b) const { return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1; }
    };
    static void ClipTo(Box& box, const std::optional<Rect>& clip);
    std::vector<Box> covers_;
};

} // namespace lumbera
