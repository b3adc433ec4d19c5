#pragma once

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::test {

// A 720 x 1280 screen with a root canvas matching width (scale 1, so canvas units are pixels) and helpers
// that place rectangles on it by their lower-left corner in canvas units.
struct UiScene {
    UiScene() {
        RegisterUiComponents(engine.ComponentTypes());
        screen().SetSize(720, 1280);
        canvasObject = engine.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
        scaler = canvasObject->AddComponent<CanvasScaler>();
    }

    Screen& screen() { return engine.Singleton<Screen>(); }
    RectTransform* RectOf(SceneObject* o) { return static_cast<RectTransform*>(&o->GetTransform()); }

    // A rectangle with its lower-left corner at (x, y) of the parent's lower-left corner, size w x h.
    SceneObject* Box(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
        SceneObject* o = engine.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta({w, h});
        r->SetAnchoredPosition({x, y});
        return o;
    }
    // A box with an image that takes pointer hits.
    SceneObject* ImageBox(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
        SceneObject* o = Box(name, parent, x, y, w, h);
        o->AddComponent<Image>();
        return o;
    }

    // The name of the object whose graphic the hit test finds at the point, or "" for none.
    std::string HitName(float x, float y) {
        UiSystem::Hit hit = UiSystem::Of(engine).HitTest({x, y});
        return hit.graphic ? hit.graphic->GetSceneObject().Name() : "";
    }

    Engine engine;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
};

class UiFixture : public ::testing::Test, public UiScene {};

} // namespace lumbera::test
