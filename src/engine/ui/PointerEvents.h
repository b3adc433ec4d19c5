#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <glm/vec2.hpp>

namespace lumbera {

// What the event system knows about one pointer while it delivers an event. Positions are screen pixels from
// the bottom-left corner. The objects are the scene objects of the components that took the events.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    // Movement since the previous event of this pointer.
    glm::vec2 delta{0.0f};
    // Where the press went down.
    glm::vec2 pressPosition{0.0f};
    // Wheel or two-finger scroll, in lines (y up).
    glm::vec2 scrollDelta{0.0f};
    // Clicks in a row on the same handler (a double click reads 2).
    int clickCount = 0;
    // Unscaled game time of the last click.
    double clickTime = 0.0;
    // The object under the pointer that took the enter event.
    Ref<SceneObject> pointerEnter;
    // The object whose handler took the down (the one a click goes to).
    Ref<SceneObject> pointerPress;
    // The graphic's object the down hit, whether or not anything took the down.
    Ref<SceneObject> rawPointerPress;
    // The object whose handler takes the drag events.
    Ref<SceneObject> pointerDrag;
    bool dragging = false;
    // Whether the press still counts as a click (false once the pointer has moved past the drag threshold).
    bool eligibleForClick = false;
    // A drag handler may clear it in its initialize-potential-drag call to begin dragging on any move.
    bool useDragThreshold = true;
};

// A component takes a pointer event by implementing its interface; the event goes to the nearest such
// component from the hit graphic's object up to the root.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};

// Down and up on the same handler without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& event) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& event) = 0;
};

// At the down, to the handler that would take the drag (before it is known to be one).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& event) = 0;
};

} // namespace lumbera
