/*
 * Applies placement changes asked for by scripts to scene objects and components. The members
 * check the target first: some skip an absent one quietly, others throw through Required. The
 * anchor, offset and pivot setters go through WithRect, so a live target without a UI rectangle is
 * left as it is.
 */
#include "core/LuaExtensions.h"

#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace lumbera {

namespace {

float NanToZero(float x) { return std::isnan(x) ? 0.0f : x; }

// The null test comes first, so IsDestroyed is not called through a null pointer.
bool Alive(const Object* o) { return o && !o->IsDestroyed(); }

// The member name goes into the message, as in "LuaExtensions.SetScale: the target is absent", so
// the script error tells which call failed.
Component& Required(Component* target, const char* member) {
    if (!Alive(target)) throw std::runtime_error(std::string("LuaExtensions.") + member + ": the target is absent");
    return *target;
}

// The live UI rectangle on the component's object, or null.
RectTransform* RectOf(Component* target, const char* member) {
    return Required(target, member).GetSceneObject().GetComponent<RectTransform>();
}

template <class Apply> void WithRect(Component* target, const char* member, Apply apply) {
    if (RectTransform* rect = RectOf(target, member)) apply(*rect);
}

} // namespace

// A component stands for the object it sits on. Any other kind of object, such as an asset, leaves
// t null and nothing moves.
void LuaExtensions::SetPos(Object* target, float x, float y, float z) {
    if (!Alive(target)) return;
    Transform* t = nullptr;
    if (auto* so = Cast<SceneObject>(target))
        t = &so->GetTransform();
    else if (auto* c = Cast<Component>(target))
        t = &c->GetTransform();
    // With x NaN, y 2 and z 3 the local position becomes (0, 2, 3).
    if (t) t->SetLocalPosition({NanToZero(x), y, z});
}

void LuaExtensions::SetSize(Component* target, float x, float y) {
    if (!Alive(target)) return;
    // Absent targets have already returned, so the throw in Required is not reached from here.
    RectTransform* rect = RectOf(target, "SetSize");
    if (!rect)
        throw std::runtime_error("LuaExtensions.SetSize: '" + target->GetSceneObject().Name() +
                                 "' has no UI rectangle");
    rect->SetSizeDelta({NanToZero(x), y});
}

void LuaExtensions::SetAnchPos(Component* target, float x, float y) {
    WithRect(target, "SetAnchPos", [&](RectTransform& r) { r.SetAnchoredPosition({NanToZero(x), y}); });
}

void LuaExtensions::SetAnchorMin(Component* target, float x, float y) {
    WithRect(target, "SetAnchorMin", [&](RectTransform& r) { r.SetAnchorMin({NanToZero(x), y}); });
}

void LuaExtensions::SetAnchorMax(Component* target, float x, float y) {
    WithRect(target, "SetAnchorMax", [&](RectTransform& r) { r.SetAnchorMax({NanToZero(x), y}); });
}

void LuaExtensions::SetOffsetMin(Component* target, float x, float y) {
    WithRect(target, "SetOffsetMin", [&](RectTransform& r) { r.SetOffsetMin({NanToZero(x), y}); });
}

void LuaExtensions::SetOffsetMax(Component* target, float x, float y) {
    WithRect(target, "SetOffsetMax", [&](RectTransform& r) { r.SetOffsetMax({NanToZero(x), y}); });
}

void LuaExtensions::SetAnchPivot(Component* target, float x, float y) {
    WithRect(target, "SetAnchPivot", [&](RectTransform& r) { r.SetPivot({NanToZero(x), y}); });
}

void LuaExtensions::SetScale(Component* target, float x, float y, float z) {
    Required(target, "SetScale").GetTransform().SetLocalScale({x, y, z});
}

// The step is added in the parent's space: (1, 2, 3) moved by (0, 1, 0) becomes (1, 3, 3).
void LuaExtensions::AddPos(Component* target, float x, float y, float z) {
    Transform& t = Required(target, "AddPos").GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(x, y, z));
}

void LuaExtensions::SetRotation(Component* target, float x, float y, float z) {
    Required(target, "SetRotation").GetTransform().SetLocalEulerAngles({x, y, z});
}

// Adds axis by axis to the Euler angles as read back, not as a combined rotation: (0, 90, 0) plus
// (0, 45, 0) sets (0, 135, 0).
void LuaExtensions::AddRotation(Component* target, float x, float y, float z) {
    Transform& t = Required(target, "AddRotation").GetTransform();
    t.SetLocalEulerAngles(t.LocalEulerAngles() + glm::vec3(x, y, z));
}

void LuaExtensions::OnSetActive(Object* target, bool active) {
    if (!Alive(target)) return;
    if (auto* so = Cast<SceneObject>(target))
        so->SetActive(active);
    else if (auto* c = Cast<Component>(target))
        c->GetSceneObject().SetActive(active);
}

bool LuaExtensions::IsNull(const Object* target) { return !Alive(target); }

// Alive is tested first, so an absent target reads as inactive and is not dereferenced.
bool LuaExtensions::IsActive(const Component* target) { return Alive(target) && target->GetSceneObject().ActiveSelf(); }

} // namespace lumbera
