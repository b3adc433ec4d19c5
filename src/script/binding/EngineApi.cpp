/*
 * Exposes scene objects, components, transforms, time and the log to Lua as classes, all set up in
 * one Lua state by RegisterEngineApi. Engine members that suit scripts as they are get bound
 * directly; the rest go through small free functions that fill in defaults, check input or fix a
 * template argument. Bound as a method or property, such a function takes the object as its first
 * parameter. The functions keep no state of their own and reach the engine through a parameter. A
 * script's mistake is reported by throwing, which the binding thunk turns into a Lua error.
 */
#include "script/binding/EngineApi.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "script/binding/Binding.h"
#include "script/binding/StackRect.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace engine_api {

// Log lines take any value, as print does.
struct LogText {
    std::string text;
};

} // namespace engine_api

// The specialisation has to stand in the namespace of Stack itself, which is why engine_api is
// closed before it and opened again after. It must also come before the first binding of a
// function that takes a LogText.
template <> struct Stack<engine_api::LogText> : StackArg {
    static bool Is(lua_State*, int) { return true; }
    static engine_api::LogText Get(lua_State* L, int idx) {
        // Going through the script's own tostring honours __tostring, so a Vector3 is logged as
        // its text. idx must be an absolute index: this push has already moved the top, and -1
        // would now name the tostring function.
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // The text is copied with its length before the pop, since Lua may free the string once it
        // is off the stack; the length also keeps embedded zero bytes. If a replaced tostring
        // returns something that is neither string nor number, s is null and the line is empty.
        engine_api::LogText out{s ? std::string(s, len) : std::string()};
        lua_pop(L, 1);
        return out;
    }
    static std::string Kind(lua_State*) { return "a value"; }
};

namespace engine_api {

// Tags of the tables that hold static members only.
struct TimeApi {};
struct LogApi {};

// The default applies only when no name is given; an empty string counts as a name and is kept.
SceneObject* NewObject(Engine& engine, std::optional<std::string> name) {
    return engine.CreateObject(name ? std::move(*name) : std::string("New Object"));
}
SceneObject* FindObject(Engine& engine, std::string_view path) { return engine.Find(path); }
// Destroying what is already gone (or nil) does nothing.
void DestroyObject(Engine& engine, Ref<Object> object) {
    if (Object* o = object.Get()) engine.Destroy(o);
}
SceneObject* InstantiateObject(Engine& engine, const SceneObject& original, SceneObject* parent) {
    return engine.Instantiate(original, parent);
}
Component* GetComponentNamed(const SceneObject& o, std::string_view typeName) { return o.GetComponent(typeName); }
Component* AddComponentNamed(SceneObject& o, std::string_view typeName) { return o.AddComponent(typeName); }

// A component's name is its scene object's.
const std::string& ComponentName(const Component& c) { return c.GetSceneObject().Name(); }
// Renames the whole scene object, so its other components report the new name as well.
void SetComponentName(Component& c, std::string name) { c.GetSceneObject().SetName(std::move(name)); }

// Moving under itself is the script's error; a parent that is going away is refused with a log line.
void MoveUnder(Transform& t, Transform* parent, bool keepWorld) {
    // A null parent has no scene object to compare and goes straight to SetParent. The check runs
    // before anything is changed, so a rejected move leaves the hierarchy as it was.
    const SceneObject& o = t.GetSceneObject();
    if (parent && (&parent->GetSceneObject() == &o || parent->GetSceneObject().IsDescendantOf(o)))
        throw std::invalid_argument("cannot move '" + o.Name() + "' under itself or its descendant '" +
                                    parent->GetSceneObject().Name() + "'");
    t.SetParent(parent, keepWorld);
}
void SetParentOf(Transform& t, Transform* parent, std::optional<bool> keepWorld) {
    MoveUnder(t, parent, keepWorld.value_or(true));
}
// A property setter receives only the object and the new value, leaving no room for keepWorld. It
// is fixed to the default of SetParent, so t.parent = p and t:SetParent(p) do the same.
void AssignParent(Transform& t, Transform* parent) { MoveUnder(t, parent, true); }
Transform* ChildAt(const Transform& t, int index) {
    // Indices count from 0, unlike Lua's own lists. With 3 children, 0 to 2 are valid, and
    // GetChild(3) fails with "index 3 is out of range (3 children)".
    if (index < 0 || static_cast<size_t>(index) >= t.ChildCount())
        throw std::out_of_range("index " + std::to_string(index) + " is out of range (" +
                                std::to_string(t.ChildCount()) + " children)");
    return t.Child(static_cast<size_t>(index));
}

// Bottom-left, top-left, top-right, bottom-right, in world space (screen pixels below a canvas).
std::vector<glm::vec3> WorldCornersOf(const RectTransform& r) {
    const auto corners = r.WorldCorners();
    return {corners.begin(), corners.end()};
}

// One getter is generated per Time field. The cast lets fields of different number types, such as
// frameCount, share it and reach Lua as its usual double. Static getters are called without
// arguments, so the engine does not come from the script.
template <auto Field> double TimeValue(Engine& engine) { return static_cast<double>(engine.GetTime().*Field); }
void SetTimeScale(Engine& engine, double scale) { engine.SetTimeScale(scale); }

template <LogLevel Level> void WriteLog(Engine& engine, LogText text) { engine.GetLog().Write(Level, text.text); }

void RegisterScene(lua_State* L) {
    // activeSelf and activeInHierarchy have no setter: scripts change the state through SetActive.
    Class<SceneObject>(L, "SceneObject")
        .Static<&NewObject>("New")
        .Static<&FindObject>("Find")
        .Static<&DestroyObject>("Destroy")
        .Static<&InstantiateObject>("Instantiate")
        .Property<&SceneObject::Name, &SceneObject::SetName>("name")
        .Property<&SceneObject::ActiveSelf>("activeSelf")
        .Property<&SceneObject::ActiveInHierarchy>("activeInHierarchy")
        .Property<&SceneObject::Layer, &SceneObject::SetLayer>("layer")
        .Property<&SceneObject::GetTransform>("transform")
        .Method<&SceneObject::SetActive>("SetActive")
        .Method<&GetComponentNamed>("GetComponent")
        .Method<&AddComponentNamed>("AddComponent");

    // Every component class, bound in any folder or not at all, inherits these.
    Class<Component>(L, "Component")
        .Property<&ComponentName, &SetComponentName>("name")
        .Property<&Component::GetSceneObject>("gameObject")
        .Property<&Component::GetTransform>("transform")
        .Property<&Component::Enabled, &Component::SetEnabled>("enabled");

    // parent and SetParent are bound to the checking functions above rather than to
    // Transform::SetParent, which would let a script skip the test for moving a transform under
    // itself.
    Class<Transform>(L, "Transform")
        .Property<&Transform::LocalPosition, &Transform::SetLocalPosition>("localPosition")
        .Property<&Transform::Position, &Transform::SetPosition>("position")
        .Property<&Transform::LocalScale, &Transform::SetLocalScale>("localScale")
        .Property<&Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
        .Property<&Transform::EulerAngles, &Transform::SetEulerAngles>("eulerAngles")
        .Property<&Transform::LossyScale>("lossyScale")
        .Property<&Transform::Parent, &AssignParent>("parent")
        .Property<&Transform::ChildCount>("childCount")
        .Method<&SetParentOf>("SetParent")
        .Method<&ChildAt>("GetChild")
        .Method<&Transform::Find>("Find")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
        .Method<&Transform::TransformDirection>("TransformDirection")
        .Method<&Transform::LookAt>("LookAt");

    // rect is the one property here without a setter; scripts change the rectangle through the
    // others.
    Class<RectTransform>(L, "RectTransform")
        .Property<&RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition")
        .Property<&RectTransform::AnchoredPosition3D, &RectTransform::SetAnchoredPosition3D>("anchoredPosition3D")
        .Property<&RectTransform::SizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
        .Property<&RectTransform::AnchorMin, &RectTransform::SetAnchorMin>("anchorMin")
        .Property<&RectTransform::AnchorMax, &RectTransform::SetAnchorMax>("anchorMax")
        .Property<&RectTransform::Pivot, &RectTransform::SetPivot>("pivot")
        .Property<&RectTransform::OffsetMin, &RectTransform::SetOffsetMin>("offsetMin")
        .Property<&RectTransform::OffsetMax, &RectTransform::SetOffsetMax>("offsetMax")
        .Property<&RectTransform::GetRect>("rect")
        .Method<&WorldCornersOf>("GetWorldCorners");
}

void RegisterTimeAndLog(lua_State* L) {
    // Only timeScale can be assigned; writing another one, as in Time.time = 0, raises a read-only
    // error.
    Class<TimeApi>(L, "Time")
        .StaticProperty<&TimeValue<&Time::deltaTime>>("deltaTime")
        .StaticProperty<&TimeValue<&Time::unscaledDeltaTime>>("unscaledDeltaTime")
        .StaticProperty<&TimeValue<&Time::time>>("time")
        .StaticProperty<&TimeValue<&Time::unscaledTime>>("unscaledTime")
        .StaticProperty<&TimeValue<&Time::realtimeSinceStartup>>("realtimeSinceStartup")
        .StaticProperty<&TimeValue<&Time::fixedDeltaTime>>("fixedDeltaTime")
        .StaticProperty<&TimeValue<&Time::frameCount>>("frameCount")
        .StaticProperty<&TimeValue<&Time::timeScale>, &SetTimeScale>("timeScale");

    Class<LogApi>(L, "Log")
        .Static<&WriteLog<LogLevel::Info>>("Info")
        .Static<&WriteLog<LogLevel::Warning>>("Warning")
        .Static<&WriteLog<LogLevel::Error>>("Error");
}

} // namespace engine_api

void RegisterEngineApi(lua_State* L) {
    using namespace engine_api;
    // The scene classes hand out these types, for example the Vector3 corners from
    // GetWorldCorners, so scripts need both sets in the same state.
    RegisterValueTypes(L);
    RegisterScene(L);
    RegisterTimeAndLog(L);
}

} // namespace lumbera::script
