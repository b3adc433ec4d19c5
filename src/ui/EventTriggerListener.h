#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "script/binding/Handler.h"
#include "script/binding/StackValue.h"

namespace lumbera {

// What a select event tells: the object selected.
struct BaseEventData {
    Ref<SceneObject> selectedObject;
};

// Forwards the pointer events of a UI element to script callbacks, each absent until a script sets it; an
// event whose callback is absent does nothing. Each callback gets a copy of the event's data.
class EventTriggerListener : public Component,
                             public IPointerClickHandler,
                             public IPointerDownHandler,
                             public IPointerEnterHandler,
                             public IPointerExitHandler,
                             public IPointerUpHandler,
                             public IDragHandler,
                             public IBeginDragHandler,
                             public IEndDragHandler {
    LUMBERA_TYPE(EventTriggerListener, Component)
public:
    using Component::Component;
    bool Steps() const override { return false; }

    using PointerCallback = script::Handler<void(PointerEventData)>;
    using BaseCallback = script::Handler<void(BaseEventData)>;

    // The listener on obj, added when there is none.
    static EventTriggerListener& Get(SceneObject& obj);

    void OnPointerClick(PointerEventData& event) override { Call(onClick, event); }
    void OnPointerDown(PointerEventData& event) override { Call(onDown, event); }
    void OnPointerEnter(PointerEventData& event) override { Call(onEnter, event); }
    void OnPointerExit(PointerEventData& event) override { Call(onExit, event); }
    void OnPointerUp(PointerEventData& event) override { Call(onUp, event); }
    void OnDrag(PointerEventData& event) override { Call(onDrag, event); }
    void OnBeginDrag(PointerEventData& event) override { Call(onBeginDrag, event); }
    void OnEndDrag(PointerEventData& event) override { Call(onEndDrag, event); }
    // Selection moments, for whatever selects UI elements.
    void OnSelect(const BaseEventData& event) { Call(onSelect, event); }
    void OnUpdateSelected(const BaseEventData& event) { Call(onUpdateSelect, event); }

    PointerCallback onClick, onDown, onEnter, onExit, onUp, onDrag, onBeginDrag, onEndDrag;
    BaseCallback onSelect, onUpdateSelect;

private:
    // A copy: a callback that replaces itself while it runs keeps running to its end.
    template <class H, class D> static void Call(const H& callback, const D& data) {
        if (callback.Empty()) return;
        const H keep = callback;
        keep(data);
    }
};

} // namespace lumbera
