/*
 * Builds the tree of named objects that WindowMgr searches for its canvas and layers. The root has
 * to exist before the manager is made, because the manager's constructor looks these names up just
 * once.
 */
#include "ui/UiRoot.h"

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "ui/UIType.h"

#include <string>

namespace lumbera {

namespace {

RectTransform* StretchedRect(Engine& engine, std::string name, SceneObject* parent) {
    SceneObject* object = engine.CreateObject(std::move(name), parent);
    auto* rect = object->AddComponent<RectTransform>();
    // Anchors in opposite corners with a size delta of zero make the rectangle as large as its
    // parent: 720 x 1280 under a parent of that size.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition3D({0.0f, 0.0f, 0.0f});
    return rect;
}

} // namespace

SceneObject* CreateUiRoot(Engine& engine) {
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({720.0f, 1280.0f});
    RectTransform* main = StretchedRect(engine, "Main", canvas);
    // The index runs from 0 to 4, leaving out TypeCount. The names come from UITypeName, which
    // WindowMgr also uses to find the layers.
    for (int i = 0; i < kUITypeCount; ++i)
        StretchedRect(engine, std::string(UITypeName(static_cast<UIType>(i))), &main->GetSceneObject());
    engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    return canvas;
}

SceneObject* EnsureUiRoot(Engine& engine) {
    // A canvas already in the scene is returned as it is; no layers are added to it.
    if (SceneObject* canvas = engine.FindByName("Canvas")) return canvas;
    return CreateUiRoot(engine);
}

} // namespace lumbera
