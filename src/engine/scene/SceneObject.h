#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Transform;

// A node of the scene graph: name, active flag, layer, a transform (always the first component), further
// components and children. The engine's scene owns root objects; a parent owns its children.
class SceneObject : public Object {
    LUMBERA_TYPE(SceneObject, Object)
public:
    // Use Engine::CreateObject; public for make_unique.
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Enables or disables the components of the subtree whose hierarchy state changes.
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    size_t SiblingIndex() const;
    // Descendant by a "/"-separated path of names, relative to this object; null when there is none.
    SceneObject* Find(std::string_view path) const;
    bool IsDescendantOf(const SceneObject& ancestor) const;
    // Moves under parent (null: to the scene root). keepWorld keeps the world placement; otherwise the local
    // placement is kept. Refuses (false) to move under itself or its own descendant; refuses with a log line to
    // move a destroyed object or to move under a parent that is destroyed or whose destroy is pending.
    bool SetParent(SceneObject* parent, bool keepWorld = true);

    // A transform kind replaces the plain transform (keeping its placement); asking for the kind the object
    // already has returns that one.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        if (Component* existing = ExistingTransformOfKind(T::StaticType())) return static_cast<T*>(existing);
        auto c = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // By registered type name; null (and a log line) when the name is unknown.
    Component* AddComponent(std::string_view typeName);
    template <class T> T* GetComponent() const { return static_cast<T*>(GetComponent(T::StaticType())); }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Engine;
    friend class TreeBuilder;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    // The transform when type is a transform kind the object already has; null otherwise.
    Component* ExistingTransformOfKind(const TypeInfo& type) const;
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    // Why a child may not move under this object (destroyed, or it or an ancestor pending destroy); null if it may.
    const char* GoingAway() const;

    std::string name_;
    int layer_ = 0;
    bool activeSelf_ = true;
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

} // namespace lumbera
