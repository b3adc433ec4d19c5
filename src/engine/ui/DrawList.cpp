/*
 * Flattens the trees under the root canvases into one list of draw items and finds the item that a
 * screen point hits. Build walks each canvas as a batch: Walk passes alpha, flags and clip down by
 * value, and Emit appends to scratch_. The batches are then put in drawing order in items_.
 * HitTest reads that list from the back, so it answers for the last Build, and the graphics and
 * rectangles its items point to must still exist.
 */
#include "engine/ui/DrawList.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshGraphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiGeometry.h"

#include <algorithm>

namespace lumbera {

namespace {

// Overlay canvases draw after the screen-space camera ones, whatever their sorting order.
int DrawingTier(const Canvas& c) { return c.GetRenderMode() == Canvas::RenderMode::ScreenSpaceOverlay ? 1 : 0; }

} // namespace

void DrawList::Build(const std::vector<Canvas*>& rootCanvases) {
    batches_.clear();
    scratch_.clear();
    items_.clear();
    for (Canvas* c : rootCanvases) batches_.push_back({c, State{}});
    // Nested canvases that sort on their own are added as the walk finds them.
    for (size_t i = 0; i < batches_.size(); ++i) {
        // Walk may append to batches_ and move its storage, so entries are reached by index and no
        // reference to one is held across the call.
        batches_[i].begin = scratch_.size();
        Walk(batches_[i].canvas->GetSceneObject(), batches_[i].state, true);
        batches_[i].end = scratch_.size();
    }
    batchOrder_.resize(batches_.size());
    for (size_t i = 0; i < batchOrder_.size(); ++i) batchOrder_[i] = i;
    // The tier is compared before the sorting order, so a camera canvas of order 5 still comes
    // before an overlay canvas of order 0. The stable sort keeps canvases equal in both in the
    // order they were found.
    std::stable_sort(batchOrder_.begin(), batchOrder_.end(), [&](size_t a, size_t b) {
        const Canvas& ca = *batches_[a].canvas;
        const Canvas& cb = *batches_[b].canvas;
        if (DrawingTier(ca) != DrawingTier(cb)) return DrawingTier(ca) < DrawingTier(cb);
        return ca.SortingOrder() < cb.SortingOrder();
    });
    if (std::is_sorted(batchOrder_.begin(), batchOrder_.end())) {
        // Walked in drawing order already (one canvas, say): no copy.
        std::swap(items_, scratch_);
    } else {
        // Each batch is one unbroken run of scratch_, since a nested canvas is put off and not
        // walked in the middle of its parent. Runs [0, 3) and [3, 5) in batch order 1, 0 give the
        // items 3, 4, 0, 1, 2.
        items_.reserve(scratch_.size());
        for (size_t b : batchOrder_)
            items_.insert(items_.end(), scratch_.begin() + ptrdiff_t(batches_[b].begin),
                          scratch_.begin() + ptrdiff_t(batches_[b].end));
    }
    for (size_t i = 0; i < items_.size(); ++i) items_[i].order = int(i);
}

void DrawList::Walk(SceneObject& object, State state, bool batchRoot) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    // A nested canvas that sorts on its own starts its walk here again, with what lies above it only.
    const State inherited = state;
    // One look at the components for what shapes the subtree, then the graphics.
    const Mask* mask = nullptr;
    bool clips = false, hasGraphic = false;
    for (const auto& c : object.Components()) {
        if (!c->Enabled() || c->IsDestroyed()) continue;
        const TypeInfo& type = c->Type();
        if (type.IsA(Graphic::StaticType())) {
            hasGraphic = true;
        } else if (type.IsA(CanvasGroup::StaticType())) {
            const auto& group = static_cast<const CanvasGroup&>(*c);
            // Drops what the groups so far passed down but keeps the clip: with 0.5 from above and
            // 0.8 here, the alpha becomes 0.8 and not 0.4.
            if (group.IgnoreParentGroups()) state = State{1.0f, true, true, state.clip};
            state.alpha *= group.Alpha();
            state.interactable = state.interactable && group.Interactable();
            state.blocksRaycasts = state.blocksRaycasts && group.BlocksRaycasts();
        } else if (type.IsA(Mask::StaticType())) {
            mask = static_cast<const Mask*>(c.get());
            clips = true;
        } else if (type.IsA(RectMask::StaticType())) {
            clips = true;
        } else if (!batchRoot && type.IsA(Canvas::StaticType()) && static_cast<Canvas&>(*c).OverrideSorting()) {
            // The new batch gets the state from before this object's components, because its own
            // walk applies them again: a group of alpha 0.5 here counts once, not as 0.25. That
            // walk has batchRoot set, so it does not put the canvas off a second time.
            batches_.push_back({static_cast<Canvas*>(c.get()), inherited});
            return;
        }
    }
    if (const auto* rect = Cast<RectTransform>(&object.GetTransform())) {
        if (clips) {
            // The clip is an upright rectangle, so a rotated mask clips to the bounds of its
            // corners.
            const Rect bounds = ScreenBounds(rect->WorldCorners());
            state.clip = state.clip ? Intersect(*state.clip, bounds) : bounds;
        }
        if (hasGraphic) {
            // Concerns the graphics on the mask's own object only; the children work out their own
            // visibility.
            const bool visible = !mask || mask->ShowMaskGraphic();
            for (const auto& c : object.Components())
                if (c->Enabled() && !c->IsDestroyed() && c->Is<Graphic>())
                    Emit(static_cast<Graphic&>(*c), *rect, state, visible);
        }
    }
    // Children come after the object's own graphics, so they get later places and draw on top of
    // them.
    for (size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), state, false);
}

void DrawList::Emit(Graphic& graphic, const RectTransform& rect, const State& state, bool visible) {
    DrawItem item;
    item.graphic = &graphic;
    item.rect = &rect;
    Rect local = rect.GetRect();
    if (const auto* image = Cast<Image>(&graphic)) {
        item.sprite = image->GetSprite();
        if (item.sprite) item.texture = item.sprite->GetTexture();
        local = image->DrawRect(local);
    } else if (const auto* raw = Cast<RawImage>(&graphic)) {
        item.texture = raw->GetTexture();
        item.uvRect = raw->UvRect();
    } else if (auto* mesh = Cast<MeshGraphic>(&graphic)) {
        mesh->UpdateGeometry();
        item.texture = mesh->GetTexture();
    }
    item.corners = ScreenCorners(rect.WorldMatrix(), local);
    item.screenRect = ScreenBounds(item.corners);
    item.color = graphic.DrawColor();
    item.color.a *= state.alpha;
    item.groupAlpha = state.alpha;
    item.clip = state.clip;
    item.visible = visible;
    item.raycastTarget = graphic.RaycastTarget() && state.blocksRaycasts;
    item.interactable = state.interactable;
    scratch_.push_back(item);
}

std::optional<size_t> DrawList::HitTest(const glm::vec2& point) const {
    for (size_t i = items_.size(); i-- > 0;) {
        const DrawItem& item = items_[i];
        if (!item.raycastTarget || (item.clip && !Contains(*item.clip, point))) continue;
        // Tests the whole rectangle and not the drawn corners, so the bare borders beside an image
        // that keeps its aspect are left for HitsLocalPoint to accept or refuse.
        std::optional<glm::vec2> local = LocalPoint(item.rect->WorldMatrix(), point);
        if (local && Contains(item.rect->GetRect(), *local) && item.graphic->HitsLocalPoint(*local)) return i;
    }
    return std::nullopt;
}

} // namespace lumbera
