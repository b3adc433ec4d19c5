/*
 * Copies interface objects, moves and turns transforms, sets layers and asks the engine a few
 * questions for callers. No state is kept here: each member works on the engine, transform or
 * object handed to it and leaves the result there or returns it. Copies go through Attach, layer
 * changes through SetLayerTree and anchored positions through RectOf, so each of those rules is
 * written once. Bad layers are logged and leave the object as it was, while a missing rectangle or
 * component type throws.
 */
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/RectTransform.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiSystem.h"
#include "ui/WindowMgr.h"
#include "ui/WorldToUi.h"
#include "util/GameUtils.h"
#include "util/HttpGetRequest.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <stdexcept>

namespace lumbera {

namespace {

// A null copy comes back as null, so callers of CopyUIPrefab must check the result. The scale is
// written after the parent is set: whatever reparenting does to the local scale, the copy ends at
// 1, 1, 1.
SceneObject* Attach(SceneObject* copy, Transform* parent) {
    if (!copy) return nullptr;
    if (parent) copy->GetTransform().SetParent(parent, true);
    copy->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    return copy;
}

// Throws for a transform that is not a RectTransform, so the anchored setters never write through
// a null pointer.
RectTransform& RectOf(Transform& trans) {
    auto* rect = Cast<RectTransform>(&trans);
    if (!rect)
        throw std::runtime_error("'" + trans.GetSceneObject().Name() +
                                 "' has no UI rectangle for an anchored position");
    return *rect;
}

// Sets the parent before its children and goes down the whole subtree. It does not check the layer
// number; both SetLayer overloads do that first.
void SetLayerTree(SceneObject& go, int layer, bool includeChild) {
    go.SetLayer(layer);
    if (!includeChild) return;
    for (size_t i = 0; i < go.ChildCount(); ++i) SetLayerTree(*go.Child(i), layer, true);
}

} // namespace

SceneObject* GameUtils::CopyUIPrefab(const ObjectTemplate& forCopy, Transform* parent) {
    return Attach(forCopy.Instantiate(nullptr), parent);
}

SceneObject* GameUtils::CopyUIPrefab(Engine& engine, const SceneObject& forCopy, Transform* parent) {
    return Attach(engine.Instantiate(forCopy, nullptr), parent);
}

glm::vec2 GameUtils::World2UILocalPosition(Engine& engine, const Camera& c, const RectTransform& rect,
                                           const glm::vec3& worldPoint) {
    return WorldToUiLocal(engine, c, rect, worldPoint);
}

// Adds a component only when none of that type is found, so repeated calls do not pile up
// duplicates. The result is a reference, so failure to find and to add has to throw.
Component& GameUtils::GetComponent(const std::string& t, SceneObject& go) {
    if (Component* c = go.GetComponent(t)) return *c;
    if (Component* c = go.AddComponent(t)) return *c;
    throw std::runtime_error("no component type '" + t + "' to find or add on '" + go.Name() + "'");
}

void GameUtils::SetLayer(Engine& engine, SceneObject& go, const std::string& layerName, bool includeChild) {
    const int layer = LayerNames::Of(engine).NameToLayer(layerName);
    // A negative number stands for an unknown name; returning here keeps it away from every object
    // in the tree.
    if (layer < 0) {
        engine.GetLog().Error("SetLayer: no layer named '" + layerName + "' for '" + go.Name() + "'; layer kept");
        return;
    }
    SetLayerTree(go, layer, includeChild);
}

void GameUtils::SetLayer(Engine& engine, SceneObject& go, int layerIndex, bool includeChild) {
    if (!LayerNames::IsLayer(layerIndex)) {
        engine.GetLog().Error("SetLayer: layer " + std::to_string(layerIndex) + " for '" + go.Name() +
                              "' is outside 0 to 31; layer kept");
        return;
    }
    SetLayerTree(go, layerIndex, includeChild);
}

void GameUtils::GetPosition(const Transform& trans, float& x, float& y, float& z) {
    const glm::vec3 p = trans.Position();
    x = p.x, y = p.y, z = p.z;
}

void GameUtils::SetPosition(Transform& trans, float x, float y, float z) { trans.SetPosition({x, y, z}); }

void GameUtils::SetPosition(Transform& trans, const glm::vec3& position) { trans.SetPosition(position); }

// Turns the transform by the shortest way until its up axis points along delta. With up (0, 1, 0)
// and delta (3, 0, 0), the dot product is 0 and the cross product (0, 0, -1), which gives a
// quarter turn about negative z.
void GameUtils::SetTransformUp(Transform& trans, const glm::vec3& delta) {
    const float length = glm::length(delta);
    // A zero, infinite or NaN length gives no usable direction, and the division below would
    // spread NaN into the rotation.
    if (!std::isfinite(length) || length <= 0.0f) return;
    const glm::vec3 up = glm::normalize(trans.Rotation() * glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 to = delta / length;
    glm::quat turn;
    // Close to -1, both the scalar part and the cross product of the half-way quaternion shrink
    // towards zero, leaving nothing to normalize.
    if (glm::dot(up, to) < -0.9999f) {
        // Opposite directions: half a turn about any axis across up; the transform's own right axis keeps
        // the turn in its plane.
        turn = glm::angleAxis(glm::pi<float>(), glm::normalize(trans.Rotation() * glm::vec3(1.0f, 0.0f, 0.0f)));
    } else {
        // The half-way quaternion: its axis is across both, its angle the one between them.
        turn = glm::normalize(glm::quat(1.0f + glm::dot(up, to), glm::cross(up, to)));
    }
    // The turn is the left factor because it is measured in world axes, after the current
    // rotation. Normalizing keeps rounding errors from growing over repeated calls.
    trans.SetRotation(glm::normalize(turn * trans.Rotation()));
}

void GameUtils::GetLocalPosition(const Transform& trans, float& x, float& y, float& z) {
    const glm::vec3 p = trans.LocalPosition();
    x = p.x, y = p.y, z = p.z;
}

void GameUtils::SetLocalPosition(Transform& trans, float x, float y, float z) { trans.SetLocalPosition({x, y, z}); }

void GameUtils::GetLocalScale(const Transform& trans, float& x, float& y, float& z) {
    const glm::vec3 s = trans.LocalScale();
    x = s.x, y = s.y, z = s.z;
}

void GameUtils::SetLocalScale(Transform& trans, float x, float y, float z) { trans.SetLocalScale({x, y, z}); }

void GameUtils::SetAnchoredPosition(Transform& trans, float x, float y) { RectOf(trans).SetAnchoredPosition({x, y}); }

void GameUtils::SetAnchoredPosition3D(Transform& trans, float x, float y, float z) {
    RectOf(trans).SetAnchoredPosition3D({x, y, z});
}

void GameUtils::GetEulerAngle(const Transform& trans, float& x, float& y, float& z) {
    const glm::vec3 e = trans.LocalEulerAngles();
    x = e.x, y = e.y, z = e.z;
}

void GameUtils::SetEulerAngle(Transform& trans, float x, float y, float z) { trans.SetLocalEulerAngles({x, y, z}); }

// The target takes the transform's own height, so only x and z decide the direction.
void GameUtils::LookAt(Transform& trans, float x, float z) { LookAt(trans, x, trans.Position().y, z); }

void GameUtils::LookAt(Transform& trans, float x, float y, float z) { trans.LookAt({x, y, z}); }

void GameUtils::DelayShow(Engine& engine, SceneObject&, float) { engine.GetLog().Info("!!!!!"); }

// Without an input singleton, an event system or a current pointer the answer is false, and no hit
// test is made.
bool GameUtils::IsInputTouchOverUI(Engine& engine) {
    const auto* input = engine.FindSingleton<PointerInput>();
    if (!input || !input->GetEventSystem()) return false;
    const PointerEventData* pointer = input->CurrentPointer();
    if (!pointer) return false;
    return UiSystem::Of(engine).HitTest(pointer->position).graphic != nullptr;
}

// The request comes back unsent; nothing is transferred until the caller calls Send on it.
HttpGetRequest GameUtils::NewHttpRequest(Engine& engine, const std::string& url,
                                         std::function<void(HttpGetRequest)> finishCall) {
    return HttpGetRequest(engine, url, std::move(finishCall));
}

} // namespace lumbera
