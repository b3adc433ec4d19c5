#pragma once

#include "engine/scene/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class Component;
class Engine;
class SceneObject;
struct ComponentType;

// Builds an object tree outside the scene: objects and components are made, fields can be set, and only
// Finish puts the tree into the scene and tells its components they exist (creation, then enable, in tree
// order). A builder dropped without Finish leaves the scene untouched. Instantiate and templates use it, so
// a component's creation moment always sees its fields already set.
class TreeBuilder {
public:
    explicit TreeBuilder(Engine& engine);
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // The first call makes the root (parent must be null); later ones need a parent made by this builder.
    SceneObject* AddObject(std::string name, SceneObject* parent, bool activeSelf = true, int layer = 0);
    // A component of the type; a transform kind replaces the object's plain transform.
    Component* AddComponent(SceneObject& object, const ComponentType& type);
    SceneObject* Root() const { return root_.get(); }

    // Into the scene under sceneParent (null: a root object); returns the root. Null and a log line, with the
    // scene untouched, when sceneParent is destroyed.
    SceneObject* Finish(SceneObject* sceneParent);

private:
    Engine& engine_;
    std::unique_ptr<SceneObject> root_;
    std::vector<Component*> made_; // in tree order
};

} // namespace lumbera
