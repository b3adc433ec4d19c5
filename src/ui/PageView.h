#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class Button;
class ComponentRegistry;
class Engine;
class ScrollRect;

// A horizontally paged scroll view (a carousel) on the object of its ScrollRect: each active child of the
// content is a page. After a drag it glides to the nearest page; the left and right buttons, pageTo and the
// FanYe event turn pages. The glide's step grows with the time since it began, so it accelerates until it
// snaps onto the page.
class PageView : public Component, public IBeginDragHandler, public IEndDragHandler {
    LUMBERA_TYPE(PageView, Component)
public:
    using Component::Component;

    // The most recently created page view of the engine (null when none or destroyed).
    static PageView* Latest(Engine& engine);
    static void SetLatest(Engine& engine, PageView* view);

    Ref<ScrollRect> rect;
    float targethorizontal = 0;
    std::vector<float> posList; // normalised horizontal position of each page
    bool isDrag = true;         // no gliding while dragged or before the first page turn
    float startTime = 0;        // seconds since the glide began
    float startDragHorizontal = 0;
    int32_t curIndex = 0;
    float speed = 2;
    float sensitivity = 0;  // kept for templates; nothing reads it
    UiEvent<int32_t> FanYe; // invoking it turns to that page
    Ref<Button> LeftButton;
    Ref<Button> RightButton;
    int32_t ChildCount = 0;

    // Rebuilds the page table from the content as it is now and turns to the first page.
    void resetScroll();
    // Glides to the page; a negative index does nothing, one past the last page is reported and ignored.
    void pageTo(int32_t index);
    void OnLeftButton();
    void OnRightButton();

    void OnBeginDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Register(ComponentRegistry& registry);

private:
    void BuildPageTable();
    float Position() const;
    void SetPosition(float p);
};

} // namespace lumbera
