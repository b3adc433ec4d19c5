/*
 * Links objects and components by writing SceneObject's private members directly, and holds back
 * each ComponentAttached call until the end. The tree hangs from root_, while made_ lists the
 * components to announce; Finish hands over the first, then walks the second.
 */
#include "engine/scene/TreeBuilder.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace lumbera {

TreeBuilder::TreeBuilder(Engine& engine) : engine_(engine) {}

TreeBuilder::~TreeBuilder() = default;

SceneObject* TreeBuilder::AddObject(std::string name, SceneObject* parent, bool activeSelf, int layer) {
    auto object = std::make_unique<SceneObject>(engine_, std::move(name));
    object->activeSelf_ = activeSelf;
    object->layer_ = layer;
    SceneObject* raw = object.get();
    if (!parent) {
        root_ = std::move(object);
    } else {
        object->parent_ = parent;
        parent->children_.push_back(std::move(object));
    }
    return raw;
}

Component* TreeBuilder::AddComponent(SceneObject& object, const ComponentType& type) {
    auto c = type.create(object);
    Component* raw = c.get();
    if (raw->Is<Transform>()) {
        auto t = std::unique_ptr<Transform>(static_cast<Transform*>(c.release()));
        // Must run before slot 0 is overwritten below, which frees the old transform being read
        // here.
        t->CopyPlacementFrom(*object.transform_);
        object.transform_ = t.get();
        object.components_[0] = std::move(t);
    } else {
        object.components_.push_back(std::move(c));
        // Transform kinds never enter this list, so Finish makes no ComponentAttached call for
        // them.
        made_.push_back(raw);
    }
    return raw;
}

SceneObject* TreeBuilder::Finish(SceneObject* sceneParent) {
    if (!root_) return nullptr;
    // Its tree is freed at the end of the frame, while the engine would still step the copy's components.
    if (sceneParent && sceneParent->IsDestroyed()) {
        // On this path root_ and made_ stay filled, so the builder still owns the tree.
        engine_.GetLog().Error("Failed to instantiate '" + root_->Name() + "': the parent '" + sceneParent->Name() +
                               "' is destroyed");
        return nullptr;
    }
    SceneObject* root = root_.get();
    root->parent_ = sceneParent;
    (sceneParent ? sceneParent->children_ : engine_.roots_).push_back(std::move(root_));
    // A callback in the loop may destroy a component further on; its Ref then gives null and is
    // skipped, where a raw pointer would dangle.
    std::vector<Ref<Component>> created(made_.begin(), made_.end());
    made_.clear();
    for (auto& ref : created)
        if (Component* c = ref.Get()) engine_.ComponentAttached(*c);
    return root;
}

} // namespace lumbera
