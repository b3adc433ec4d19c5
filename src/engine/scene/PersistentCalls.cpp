/*
 * Checks and runs event connections that name a component method by string. CheckPersistentCall
 * tests a call against a registered type ahead of time and returns the reason as text.
 * InvokePersistentCalls resolves each target and tests again, because the actual component and
 * value are known only then. In both, a method that takes nothing accepts whatever is given.
 */
#include "engine/scene/PersistentCalls.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"

namespace lumbera {

namespace {

const char* ArgText(MethodArgKind kind) {
    switch (kind) {
    case MethodArgKind::None:
        return "nothing";
    case MethodArgKind::Bool:
        return "a bool";
    case MethodArgKind::Float:
        return "a number";
    case MethodArgKind::Object:
        return "an object";
    }
    return "nothing";
}

// What the method gets: the call's fixed argument, or the event's value.
FieldValue ArgumentFor(const PersistentCall& call, const FieldValue& eventValue) {
    switch (call.argumentKind) {
    case MethodArgKind::Bool:
        return call.boolArgument;
    case MethodArgKind::Float:
        return call.floatArgument;
    case MethodArgKind::Object:
        return call.objectArgument;
    case MethodArgKind::None:
        break;
    }
    // No fixed argument is set, so the event's own value goes through, which may be monostate.
    return eventValue;
}

// An int64_t, a string or monostate counts as None, so such a value fits only a method that takes
// nothing.
MethodArgKind KindOf(const FieldValue& v) {
    if (std::holds_alternative<bool>(v)) return MethodArgKind::Bool;
    if (std::holds_alternative<double>(v)) return MethodArgKind::Float;
    if (std::holds_alternative<ObjectRefValue>(v)) return MethodArgKind::Object;
    return MethodArgKind::None;
}

} // namespace

std::string CheckPersistentCall(const ComponentRegistry& types, const std::string& componentType,
                                const PersistentCall& call, MethodArgKind eventArg) {
    const ComponentType* type = types.Find(componentType);
    if (!type) return "unknown component type '" + componentType + "'";
    const MethodDescriptor* m = type->FindMethod(call.method);
    if (!m) return componentType + " has no method '" + call.method + "' a template can call";
    // A fixed argument hides the event's value: a call fixed to Float on a Bool event is judged as
    // Float.
    const MethodArgKind given = call.argumentKind != MethodArgKind::None ? call.argumentKind : eventArg;
    if (m->arg != MethodArgKind::None && m->arg != given)
        return componentType + "." + call.method + " takes " + ArgText(m->arg) + " but is given " + ArgText(given);
    return {};
}

void InvokePersistentCalls(Component& owner, std::vector<PersistentCall> calls, const FieldValue& eventValue) {
    // The calls are a copy: one may destroy the owner or change its list.
    Engine& engine = owner.GetEngine();
    for (const PersistentCall& call : calls) {
        // Resolved inside the loop, not up front, because an earlier call may have destroyed this
        // target.
        auto* target = Cast<Component>(ResolveFieldObject(owner, call.target.id));
        if (!target) continue;
        // The lookup uses the target's actual type, which can differ from the type name checked
        // earlier.
        const ComponentType* type = engine.ComponentTypes().Find(target->Type());
        const MethodDescriptor* m = type ? type->FindMethod(call.method) : nullptr;
        FieldValue arg = ArgumentFor(call, eventValue);
        if (!m || (m->arg != MethodArgKind::None && m->arg != KindOf(arg))) {
            engine.GetLog().Warning(std::string("Cannot call ") + target->Type().name + "." + call.method +
                                    " from an event on '" + owner.GetSceneObject().Name() +
                                    "': " + (m ? std::string("it takes ") + ArgText(m->arg) : "no such method"));
            continue;
        }
        m->call(*target, arg);
    }
}

} // namespace lumbera
