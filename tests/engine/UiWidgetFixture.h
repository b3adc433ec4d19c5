#pragma once

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::test {

// A 720 x 1280 canvas root whose lower-left corner is at the origin, so world units are screen pixels, as
// overlay canvases are placed.
class UiWidgetFixture : public ::testing::Test {
protected:
    UiWidgetFixture() {
        RegisterUiComponents(engine.ComponentTypes());
        canvas = engine.CreateObject("Canvas");
        auto* rect = canvas->AddComponent<RectTransform>();
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({720, 1280});
    }

    // A rectangle under parent (the canvas when null) of that size, its centre at centre (from the parent's
    // lower-left corner).
    RectTransform* MakeRect(const std::string& name, glm::vec2 size, glm::vec2 centre, SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(centre);
        return r;
    }

    static PointerEventData At(glm::vec2 screen) {
        PointerEventData e;
        e.position = screen;
        e.pressPosition = screen;
        return e;
    }

    Engine engine;
    LogCapture log{engine.GetLog()};
    SceneObject* canvas = nullptr;
};

} // namespace lumbera::test
