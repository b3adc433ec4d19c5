/*
 * Logs why a component field refused a value, and turns a stored object id into an object still in
 * use. The two refusals only write a warning to the log of the component's own engine and change
 * no field. They differ in the ending: one picks it by the expected kind, the other takes it from
 * the caller.
 */
#include "engine/scene/Fields.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

namespace {
// Each text ends the sentence begun in RefuseFieldValue, so Int gives "...: not a whole number in
// range".
const char* KindText(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "not a boolean";
    case FieldKind::Int:
        return "not a whole number in range";
    case FieldKind::Double:
        return "not a number";
    case FieldKind::String:
        return "not a text";
    case FieldKind::Vec2:
        return "not a 2-vector";
    case FieldKind::Vec3:
        return "not a 3-vector";
    case FieldKind::Vec4:
        return "not a 4-vector";
    case FieldKind::Quat:
        return "not a rotation";
    case FieldKind::ObjectRef:
        return "not an object reference";
    case FieldKind::ObjectRefList:
        return "not a list of object references";
    case FieldKind::StringList:
        return "not a list of texts";
    case FieldKind::PersistentCalls:
        return "not a list of method calls";
    case FieldKind::NumberList:
        return "not a list of numbers";
    case FieldKind::RendererInfo:
        return "not a renderer's light map part";
    case FieldKind::RendererInfoList:
        return "not a list of renderers' light map parts";
    // Any names no single type, so it leaves the switch for the general text below.
    case FieldKind::Any:
        break;
    }
    return "of the wrong kind";
}
} // namespace

void RefuseFieldValue(const Component& c, const char* typeName, const std::string& field, FieldKind expected) {
    c.GetEngine().GetLog().Warning("Cannot set field '" + field + "' of " + typeName + " on '" +
                                   c.GetSceneObject().Name() + "': " + KindText(expected));
}

// `expected` follows "not a ", so it must be a non-null bare noun.
void RefuseFieldObject(const Component& c, const char* typeName, const std::string& field, const char* expected) {
    c.GetEngine().GetLog().Warning("Cannot set field '" + field + "' of " + typeName + " on '" +
                                   c.GetSceneObject().Name() + "': not a " + expected);
}

Object* ResolveFieldObject(const Component& c, ObjectId id) {
    Object* o = c.Registry().Resolve(id);
    // An object can be marked destroyed before its memory goes, so a resolved pointer is checked
    // too.
    return o && !o->IsDestroyed() ? o : nullptr;
}

} // namespace lumbera
