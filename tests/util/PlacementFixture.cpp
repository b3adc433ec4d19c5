/*
 * Builds the small scene that the placement tests share and gives them ways to run Lua on it. The
 * constructor registers the UI components, sizes the screen, creates the canvas and the Parent
 * with its Child, and then steps one frame, after which scripts can run. UiBox adds rectangles
 * under that canvas, OnChild hands the Child to a script through a global, and Near compares the
 * resulting vectors.
 */
#include "util/PlacementFixture.h"

#include "core/GameMgr.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiComponents.h"
#include "script/binding/Binding.h"
#include "script/state/ScriptState.h"

#include <glm/geometric.hpp>

#include <sstream>

namespace lumbera::test {

PlacementFixture::PlacementFixture() {
    RegisterUiComponents(engine.ComponentTypes());
    engine.Singleton<Screen>().SetSize(720, 1280);
    canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    parent = engine.CreateObject("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child = engine.CreateObject("Child", parent);
    child->GetTransform().SetLocalPosition({1, 2, 3});
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    engine.Step(0.02); // starts the script host and fits the canvas to the screen
}

RectTransform* PlacementFixture::UiBox(const std::string& name, float x, float y, float w, float h) {
    SceneObject* o = engine.CreateObject(name, canvas);
    auto* r = o->AddComponent<RectTransform>();
    // With both anchors on the canvas's bottom-left corner, the size delta is the full size and
    // the anchored position counts from that corner, which makes it a screen position.
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetSizeDelta({w, h});
    r->SetAnchoredPosition({x, y});
    return r;
}

std::string PlacementFixture::OnChild(bool asTransform, const std::string& code) {
    lua_State* L = State()->L();
    // The cast gives both branches the common type Object*, which the conditional needs.
    script::PushObject(L, asTransform ? static_cast<Object*>(&child->GetTransform()) : child);
    lua_setglobal(L, "target");
    return ErrorOf(code);
}

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected) {
    // The tolerance grows with the expected length: for (20, 6, 8), about 22.4 long, it is about
    // 0.0023. A NaN in `actual` makes the comparison false and so counts as a failure.
    if (glm::length(actual - expected) <= 1e-4f * (1.0f + glm::length(expected))) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", " << expected.y
        << ", " << expected.z << ")";
    return ::testing::AssertionFailure() << out.str();
}

} // namespace lumbera::test
