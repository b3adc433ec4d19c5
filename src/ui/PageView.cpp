/*
 * Keeps a table of normalised scroll positions, one per active child, and eases the ScrollRect
 * towards the chosen one. Buttons, the FanYe event and the end of a drag all go through pageTo,
 * which sets the target; Update then does the moving. isDrag is the switch between them: while it
 * is set, Update leaves the scroll position alone. The table is a snapshot, so resetScroll must be
 * called after pages are added, removed, resized or switched on or off.
 */
#include "ui/PageView.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lumbera {

namespace {

// Held as the engine's singleton, so each engine has its own latest view; the Ref reads as null
// once that view is destroyed.
struct LatestPageView {
    Ref<PageView> view;
};

} // namespace

PageView* PageView::Latest(Engine& engine) { return engine.Singleton<LatestPageView>().view.Get(); }
void PageView::SetLatest(Engine& engine, PageView* view) { engine.Singleton<LatestPageView>().view = view; }

void PageView::Awake() {
    SetLatest(GetEngine(), this);
    // Through a Ref: the buttons may outlive the view.
    Ref<PageView> self(this);
    if (Button* left = LeftButton.Get())
        left->OnClick().AddListener([self] {
            if (PageView* v = self.Get()) v->OnLeftButton();
        });
    if (Button* right = RightButton.Get())
        right->OnClick().AddListener([self] {
            if (PageView* v = self.Get()) v->OnRightButton();
        });
}

// Builds the table but turns to no page, so isDrag keeps its initial true and the view stays where
// it was laid out until the first page turn or drag.
void PageView::Start() {
    rect = GetSceneObject().GetComponent<ScrollRect>();
    if (!rect) GetEngine().GetLog().Warning("PageView on '" + GetSceneObject().Name() + "': no ScrollRect to page");
    BuildPageTable();
    Ref<PageView> self(this);
    FanYe.AddListener([self](int32_t index) {
        if (PageView* v = self.Get()) v->pageTo(index);
    });
}

// Without a ScrollRect, content or viewport the table stays empty, and pageTo then refuses every
// index.
void PageView::BuildPageTable() {
    posList.clear();
    ChildCount = 0;
    curIndex = 0;
    ScrollRect* scroll = rect.Get();
    RectTransform* content = scroll ? scroll->Content() : nullptr;
    RectTransform* view = scroll ? scroll->Viewport() : nullptr;
    if (!content || !view) return;
    // Rectangles are worked out on demand, so reading them now sees the content as it is laid out now.
    const float hidden = content->GetRect().width - view->GetRect().width;
    // Position 1 means scrolled by the whole hidden width, so page k sits at k * viewWidth /
    // hidden. A 400 wide view on 1200 wide content hides 800, which puts three pages at 0, 0.5 and
    // 1. This takes each page to be as wide as the view.
    const float viewWidth = view->GetRect().width;
    const SceneObject& contentObject = content->GetSceneObject();
    for (size_t i = 0; i < contentObject.ChildCount(); ++i) {
        const SceneObject* child = contentObject.Child(i);
        // Skipped children take up no page number, so the indices run without gaps and ChildCount
        // matches the size of posList.
        if (!child || child->IsDestroyed() || !child->ActiveSelf()) continue;
        // A content no wider than the view cannot scroll: every page sits at the start.
        posList.push_back(hidden > 0 ? viewWidth * float(ChildCount) / hidden : 0.0f);
        ++ChildCount;
    }
}

void PageView::resetScroll() {
    BuildPageTable();
    // The old target came from the old table, so a new one is set at once; with no pages this only
    // logs the warning.
    pageTo(0);
}

void PageView::pageTo(int32_t index) {
    if (index < 0) return;
    if (size_t(index) >= posList.size()) {
        GetEngine().GetLog().Warning("PageView on '" + GetSceneObject().Name() + "': no page " + std::to_string(index) +
                                     " among " + std::to_string(posList.size()));
        return;
    }
    curIndex = index;
    targethorizontal = posList[size_t(index)];
    // Lets Update move the view again, and the zeroed time makes a turn during a glide speed up
    // from the start.
    isDrag = false;
    startTime = 0;
    // The scroll view's own glide would carry the view off the page this one approaches.
    if (ScrollRect* scroll = rect.Get()) scroll->StopMovement();
}

void PageView::OnLeftButton() {
    if (curIndex > 0) pageTo(curIndex - 1);
}

void PageView::OnRightButton() {
    // With no pages this compares 0 with -1 and does nothing.
    if (curIndex < ChildCount - 1) pageTo(curIndex + 1);
}

void PageView::OnBeginDrag(PointerEventData&) {
    // Stops Update from pulling against the pointer.
    isDrag = true;
    startDragHorizontal = Position();
}

void PageView::OnEndDrag(PointerEventData&) {
    // pageTo normally ends the drag, but it would refuse page 0 of an empty table, so the flag is
    // cleared here.
    if (posList.empty()) {
        isDrag = false;
        return;
    }
    const float p = Position();
    // A tie keeps the lower page: with pages at 0, 0.5 and 1, letting go at 0.25 goes back to page
    // 0.
    size_t nearest = 0;
    for (size_t i = 1; i < posList.size(); ++i)
        if (std::abs(posList[i] - p) < std::abs(posList[nearest] - p)) nearest = i;
    pageTo(int32_t(nearest));
}

float PageView::Position() const {
    const ScrollRect* scroll = rect.Get();
    return scroll ? scroll->HorizontalNormalizedPosition() : 0.0f;
}

void PageView::SetPosition(float p) {
    if (ScrollRect* scroll = rect.Get()) scroll->SetHorizontalNormalizedPosition(p);
}

void PageView::Update() {
    if (isDrag || !rect) return;
    const float dt = float(GetEngine().GetTime().deltaTime);
    const float p = Position();
    // A view this close to its target counts as arrived, and the glide's clock stops with it.
    if (std::abs(p - targethorizontal) <= dt * speed) return;
    startTime += dt;
    const float t = startTime * speed;
    // The share applies to the distance still left. At speed 2 and frames of 0.02 s, a glide from
    // 0 to 0.5 goes to 0.02 (4 percent), then to 0.0584 (8 percent of 0.48).
    float next = p + (targethorizontal - p) * std::min(t, 1.0f);
    // The snapping distance grows with t as well, and at t = 1 the step covers the whole gap, so
    // at speed 2 a glide ends within about half a second.
    if (std::abs(next - targethorizontal) <= t) next = targethorizontal;
    SetPosition(next);
}

void PageView::Register(ComponentRegistry& registry) {
    using P = PageView;
    registry.Register<P>(Fields<P>()
                             .Field<&P::speed>("speed")
                             .Field<&P::sensitivity>("sensitivity")
                             .Reference<&P::LeftButton>("LeftButton")
                             .Reference<&P::RightButton>("RightButton"),
                         Methods<P>()
                             .Method<&P::resetScroll>("resetScroll")
                             .Method<&P::OnLeftButton>("OnLeftButton")
                             .Method<&P::OnRightButton>("OnRightButton"));
}

} // namespace lumbera
