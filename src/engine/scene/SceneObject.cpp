/*
 * Implements a scene tree node that owns its children and components and keeps its transform in
 * slot 0 of the component list. SetParent moves a node by handing its ownership from one child
 * list, or the engine's roots, to another, and can restore its world placement. New components
 * pass through Attach, which swaps a transform in and announces other kinds to the engine.
 * SetActive and SetParent report activation only when the state including all ancestors has
 * changed.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace lumbera {

SceneObject::SceneObject(Engine& engine, std::string name) : Object(engine), name_(std::move(name)) {
    // The transform must go in first, because ReplaceTransform overwrites slot 0.
    auto t = std::make_unique<Transform>(*this);
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then components, so nothing outlives what it points at.
    children_.clear();
    components_.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || IsDestroyed()) return;
    // Under an inactive parent both readings are false, so the flag is stored but no activation
    // runs.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    bool now = ActiveInHierarchy();
    if (was != now) GetEngine().ApplyActivation(*this, now);
}

size_t SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : GetEngine().Roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    // Also the result when the list does not hold this object, so 0 does not prove it is the
    // first.
    return 0;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b" finds the same object as "a/b".
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        // The first live match is final: with two children named "a", "a/b" does not find a "b"
        // that sits under the second.
        for (const auto& c : cur->children_)
            if (c->name_ == part && !c->IsDestroyed()) {
                next = c.get();
                break;
            }
        cur = next;
    }
    // A path without any name leaves cur at the start, which counts as not found.
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

const char* SceneObject::GoingAway() const {
    if (IsDestroyed()) return "that parent is destroyed";
    // Ancestors are included because an object owns its children and takes them along when it is
    // freed.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o->IsDestroyPending()) return "that parent is being destroyed";
    return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

bool SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (IsDestroyed()) {
        GetEngine().GetLog().Warning("SetParent: '" + name_ + "' cannot move: it is destroyed");
        return false;
    }
    // Going on would move the object to the end of the list it is already in.
    if (parent == parent_) return true;
    // A parent inside this object's own subtree would close a loop, and the walks up parent_ would
    // not end.
    if (parent && (parent == this || parent->IsDescendantOf(*this) || &parent->GetEngine() != &GetEngine()))
        return false;
    // Under a parent that is going away the object would go too, or be freed while its components still step.
    if (const char* why = parent ? parent->GoingAway() : nullptr) {
        GetEngine().GetLog().Warning("SetParent: '" + name_ + "' cannot move under '" + parent->name_ + "': " + why);
        return false;
    }
    Transform& t = *transform_;
    // World values depend on the parent chain, so they must be read before the move.
    glm::vec3 worldPos = t.Position();
    glm::quat worldRot = t.Rotation();
    glm::vec3 worldScale = t.LossyScale();
    bool wasActive = ActiveInHierarchy();

    Engine& engine = GetEngine();
    auto& from = parent_ ? parent_->children_ : engine.roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership is taken out before the erase; erasing a slot that still held it would delete this
    // object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    (parent ? parent->children_ : engine.roots_).push_back(std::move(self));
    engine.PlacementChanged();

    if (keepWorld) {
        t.SetPosition(worldPos);
        t.SetRotation(worldRot);
        // The world scale is divided by the new parent's: 2 under a parent of 4 becomes a local
        // 0.5. On an axis where the parent's scale is 0, the world value is used as it is, which
        // avoids dividing by zero.
        glm::vec3 parentScale = parent ? parent->GetTransform().LossyScale() : glm::vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        t.SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                         safeDiv(worldScale.z, parentScale.z)});
    }
    bool nowActive = ActiveInHierarchy();
    // Activation comes last, when the tree and the placement are both settled.
    if (wasActive != nowActive) engine.ApplyActivation(*this, nowActive);
    return true;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = GetEngine().ComponentTypes().Find(typeName);
    if (!type) {
        GetEngine().GetLog().Error("Failed to add component '" + std::string(typeName) + "' to '" + name_ +
                                   "': unknown component type");
        return nullptr;
    }
    // An object has one transform: asking for Transform on an object with a RectTransform returns
    // that one, while asking for RectTransform on a plain one goes on to replace it.
    if (Component* existing = ExistingTransformOfKind(*type->type)) return existing;
    auto c = type->create(*this);
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->IsDestroyed() && c->Type().IsA(type)) return c.get();
    return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        // Climbs the base types, so a base name also finds a derived component, as IsA does in the
        // other overload.
        for (const TypeInfo* t = &c->Type(); t; t = t->base)
            if (typeName == t->name) return c.get();
    }
    return nullptr;
}

Component* SceneObject::ExistingTransformOfKind(const TypeInfo& type) const {
    if (!type.IsA(Transform::StaticType())) return nullptr;
    return transform_->Type().IsA(type) ? transform_ : nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    if (component->Is<Transform>()) {
        ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(component.release())));
        return;
    }
    Component& c = *component;
    components_.push_back(std::move(component));
    GetEngine().ComponentAttached(c);
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
    // The placement must be copied first, because the assignment to slot 0 destroys the old
    // transform; pointers to it held elsewhere are invalid afterwards.
    transform->CopyPlacementFrom(*transform_);
    transform_ = transform.get();
    components_[0] = std::move(transform);
}

} // namespace lumbera
