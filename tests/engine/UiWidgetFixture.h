#pragma once

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::test {

// The UI scene of UiFixture (canvas units are screen pixels) with widget helpers that place rectangles by their
// centre, and pointer event data for calling handlers directly.
class UiWidgetFixture : public ::testing::Test, public UiScene {
protected:
    // A rectangle under parent (the canvas when null) of that size, its centre at centre (from the parent's
    // lower-left corner).
    RectTransform* MakeRect(const std::string& name, glm::vec2 size, glm::vec2 centre, SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, parent ? parent : canvasObject);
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

    LogCapture log{engine.GetLog()};
};

} // namespace lumbera::test
