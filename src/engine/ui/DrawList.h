#pragma once

#include "engine/ui/DrawItem.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace lumbera {

class Canvas;

// Walks canvases in drawing order and lists their graphics: canvases by sorting order (screen-space camera
// ones first, overlay ones last, ties in the order given), a nested canvas that overrides sorting as a
// canvas of its own, and within a canvas the tree in order (a later sibling on top of an earlier one).
// Inactive objects and disabled graphics are left out; canvas groups fade and block, masks clip.
class DrawList {
public:
    // The root canvases, laid out already; items replaces what the list held.
    void Build(const std::vector<Canvas*>& rootCanvases);
    const std::vector<DrawItem>& Items() const { return items_; }

    // The index of the topmost item that takes a hit at the screen point, or none.
    std::optional<size_t> HitTest(const glm::vec2& point) const;

private:
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        std::optional<Rect> clip;
    };
    struct Batch {
        Canvas* canvas;
        State state;
        size_t begin = 0, end = 0; // its items in scratch_
    };
    void Walk(SceneObject& object, State state, bool batchRoot);
    void Emit(Graphic& graphic, const RectTransform& rect, const State& state, bool visible);

    std::vector<Batch> batches_;
    std::vector<DrawItem> scratch_;
    std::vector<size_t> batchOrder_;
    std::vector<DrawItem> items_;
};

} // namespace lumbera
