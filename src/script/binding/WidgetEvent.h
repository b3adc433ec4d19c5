#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiEvent.h"
#include "script/binding/BindingClass.h"
#include "script/binding/StackFunction.h"

#include <string>

namespace lumbera::script {

// A widget's event as a script value (button.onClick, toggle.onValueChanged): listeners are script functions,
// removed again by the same function (its address is the listener's key; the listener keeps the function, so
// the address stays its own). It reads as empty once its widget is destroyed. A listener whose script
// state has closed does nothing; one that raises is reported, and the others still run.
template <class... A> class WidgetEvent {
public:
    WidgetEvent(Component& owner, UiEvent<A...>& event) : owner_(&owner), event_(&event) {}

    // event:AddListener(fn) and event:RemoveListener(fn), written by hand: they need the function's identity.
    static int AddListener(lua_State* L) {
        WidgetEvent& self = BoxStack<WidgetEvent>::Get(L, 1);
        ScriptFunction fn = Stack<ScriptFunction>::Get(L, 2);
        UiEvent<A...>* event = self.Get();
        if (!event || fn.Absent()) return 0;
        Engine* engine = &self.owner_->GetEngine();
        detail::Delegate<void, A...> call(fn, StateForCallback(L, 2));
        event->AddListener(
            [engine, call](A... args) { engine->RunHook("Widget event listener", [&] { call(args...); }); },
            lua_topointer(L, 2));
        return 0;
    }
    static int RemoveListener(lua_State* L) {
        WidgetEvent& self = BoxStack<WidgetEvent>::Get(L, 1);
        ScriptFunction fn = Stack<ScriptFunction>::Get(L, 2);
        if (UiEvent<A...>* event = self.Get(); event && !fn.Absent()) event->RemoveListenersByKey(lua_topointer(L, 2));
        return 0;
    }
    static void RemoveAllListeners(WidgetEvent& self) {
        if (UiEvent<A...>* event = self.Get()) event->RemoveAllListeners();
    }
    static void Invoke(WidgetEvent& self, A... args) {
        if (UiEvent<A...>* event = self.Get()) event->Invoke(args...);
    }
    static int ListenerCount(WidgetEvent& self) {
        UiEvent<A...>* event = self.Get();
        return event ? int(event->ListenerCount()) : 0;
    }

private:
    UiEvent<A...>* Get() const { return owner_ ? event_ : nullptr; }
    Ref<Component> owner_;
    UiEvent<A...>* event_;
};

template <class... A> void RegisterWidgetEvent(lua_State* L, std::string_view name) {
    using E = WidgetEvent<A...>;
    Class<E>(L, name)
        .RawMethod("AddListener", &E::AddListener)
        .RawMethod("RemoveListener", &E::RemoveListener)
        .template Method<&E::RemoveAllListeners>("RemoveAllListeners")
        .template Method<&E::Invoke>("Invoke")
        .template Property<&E::ListenerCount>("listenerCount");
}

} // namespace lumbera::script
