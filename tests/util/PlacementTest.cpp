// The placement members as content calls them: real scripts on real scene objects, each member given the scene
// object and its transform alike.
#include "util/PlacementFixture.h"

#include "engine/render/Camera.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/RectTransform.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "script/binding/Binding.h"
#include "script/state/ScriptState.h"
#include "ui/WindowMgr.h"
#include "util/GameUtils.h"

#include <glm/geometric.hpp>

#include <functional>

namespace lumbera::test {
namespace {

using Placement = PlacementFixture;

// Turns the +z axis by the world rotation. Together with Up it lets a test check a facing without
// comparing quaternions, where q and -q mean the same turn.
glm::vec3 Forward(const Transform& t) { return t.Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Up(const Transform& t) { return t.Rotation() * glm::vec3(0, 1, 0); }

// The Child sits at world (12, 4, 6): Parent (10, 0, 0) scale 2, local (1, 2, 3).
TEST_F(Placement, SettersActOnTheObjectOrItsTransformAlike) {
    // `read` picks what to look at after the script has run, so one call can be checked from two
    // sides, such as the world and the local position after the same SetPosition.
    struct Case {
        const char* what;
        const char* code;
        std::function<glm::vec3(const Transform&)> read;
        glm::vec3 expected;
    };
    // World (20, 6, 8) under a parent at (10, 0, 0) with scale 2 is local ((20 - 10) / 2, 6 / 2, 8
    // / 2) = (5, 3, 4). Facing (15, 8, 6) from (12, 4, 6) is the direction (3, 4, 0) / 5 = (0.6,
    // 0.8, 0). With two numbers LookAt takes x and z, so (15, 10) gives (3, 0, 4) / 5 = (0.6, 0,
    // 0.8).
    const Case cases[] = {
        {"world position", "GameUtils.SetPosition(target, 20, 6, 8)", [](auto& t) { return t.Position(); }, {20, 6, 8}},
        {"world position as seen locally",
         "GameUtils.SetPosition(target, 20, 6, 8)",
         [](auto& t) { return t.LocalPosition(); },
         {5, 3, 4}},
        {"local position",
         "GameUtils.SetLocalPosition(target, -1, 0, 2)",
         [](auto& t) { return t.Position(); },
         {8, 0, 4}},
        {"local scale", "GameUtils.SetLocalScale(target, 2, 3, 4)", [](auto& t) { return t.LocalScale(); }, {2, 3, 4}},
        {"local scale under the parent's",
         "GameUtils.SetLocalScale(target, 2, 3, 4)",
         [](auto& t) { return t.LossyScale(); },
         {4, 6, 8}},
        {"Euler angles relative to the parent",
         "GameUtils.SetEulerAngle(target, 10, 20, 30)",
         [](auto& t) { return t.LocalEulerAngles(); },
         {10, 20, 30}},
        {"facing a point", "GameUtils.LookAt(target, 12, 4, 16)", Forward, {0, 0, 1}},
        {"facing a point sideways and above", "GameUtils.LookAt(target, 15, 8, 6)", Forward, {0.6f, 0.8f, 0}},
        {"facing keeps world up up", "GameUtils.LookAt(target, 15, 4, 10)", Up, {0, 1, 0}},
        {"facing straight up", "GameUtils.LookAt(target, 12, 9, 6)", Forward, {0, 1, 0}},
        {"facing a point level: the point's height is ignored",
         "GameUtils.LookAt(target, 15, 10)",
         Forward,
         {0.6f, 0, 0.8f}},
        {"facing its own place changes nothing", "GameUtils.LookAt(target, 12, 4, 6)", Forward, {0, 0, 1}},
    };
    for (bool asTransform : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (asTransform ? " (transform)" : " (scene object)"));
            // The cases share one Child, so its placement is restored before each. The last LookAt
            // row depends on this: it expects the untouched forward axis.
            child->GetTransform().SetLocalPosition({1, 2, 3});
            child->GetTransform().SetLocalRotation({1, 0, 0, 0});
            child->GetTransform().SetLocalScale({1, 1, 1});
            EXPECT_EQ(OnChild(asTransform, c.code), "");
            EXPECT_TRUE(Near(c.read(child->GetTransform()), c.expected));
        }
    }
}

TEST_F(Placement, GettersReturnThreeNumbersForTheObjectOrItsTransform) {
    // Uneven scale and angles make a mix-up of axes visible in the joined text. They leave the
    // Child's own position alone, so it still reads 12 4 6.
    child->GetTransform().SetLocalScale({1, 0.5f, 3});
    child->GetTransform().SetLocalEulerAngles({0, 90, 45});
    for (bool asTransform : {false, true}) {
        SCOPED_TRACE(asTransform ? "transform" : "scene object");
        // The helper joins all the values a getter returns, so a missing or extra one would change
        // the text. Rounding to thousandths hides float noise, and a tiny negative value prints as
        // 0.
        EXPECT_EQ(OnChild(asTransform, R"(
            local function all(...)
                local t = {...}
                for i, v in ipairs(t) do t[i] = math.floor(v * 1000 + 0.5) / 1000 end
                return table.concat(t, " ")
            end
            got = all(GameUtils.GetPosition(target)) .. " | " .. all(GameUtils.GetLocalPosition(target)) ..
                " | " .. all(GameUtils.GetLocalScale(target)) .. " | " .. all(GameUtils.GetEulerAngle(target))
        )"),
                  "");
        EXPECT_EQ(Global("got"), "12 4 6 | 1 2 3 | 1 0.5 3 | 0 90 45");
    }
}

TEST_F(Placement, SetPositionTakesAPointAndSetTransformUpTurnsTheShortestWay) {
    Transform& t = child->GetTransform();
    // This form takes one vector in place of three numbers.
    EXPECT_EQ(OnChild(true, "GameUtils.SetPosition(target, Vector3.New(-3, 2, 1))"), "");
    EXPECT_TRUE(Near(t.Position(), {-3, 2, 1}));

    // `up` alone would not settle the rotation, since an object can still spin about that axis;
    // `forward` shows that no such spin was added.
    struct Case {
        const char* what;
        glm::vec3 startEuler, delta, up, forward;
    };
    // The delta (0, 3, 4) has length 5, so up becomes (0, 0.6, 0.8), and the same turn about the x
    // axis takes forward to (0, -0.8, 0.6). For the opposite direction every half turn is equally
    // short, and the expected forward of -z fixes the choice to the right axis; a half turn about
    // z would leave forward at +z.
    const Case cases[] = {
        {"a quarter turn to the right", {0, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"a slanting direction, not of length 1", {0, 0, 0}, {0, 3, 4}, {0, 0.6f, 0.8f}, {0, -0.8f, 0.6f}},
        {"upside down: half a turn about the own right axis", {0, 0, 0}, {0, -1, 0}, {0, -1, 0}, {0, 0, -1}},
        {"pointing where it points already", {0, 90, 0}, {0, 2, 0}, {0, 1, 0}, {1, 0, 0}},
        {"no direction leaves it", {0, 90, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"a direction that is not a number leaves it", {0, 90, 0}, {NAN, 1, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own world rotation, so nothing carries over from the one
        // before.
        t.SetEulerAngles(c.startEuler);
        lua_State* L = State()->L();
        // The vector is pushed from C++ so that the NaN case reaches the script like the others,
        // without having to be spelled in Lua.
        script::Stack<glm::vec3>::Push(L, c.delta);
        lua_setglobal(L, "delta");
        EXPECT_EQ(OnChild(true, "GameUtils.SetTransformUp(target, delta)"), "");
        EXPECT_TRUE(Near(Up(t), c.up));
        EXPECT_TRUE(Near(Forward(t), c.forward));
    }
}

TEST_F(Placement, AnchoredPositionsNeedAUiRectangle) {
    RectTransform* box = UiBox("Box", 100, 100, 50, 50);
    script::PushObject(State()->L(), &box->GetSceneObject());
    lua_setglobal(State()->L(), "box");
    EXPECT_EQ(ErrorOf("GameUtils.SetAnchoredPosition(box, 30, 40)"), "");
    // Exact equality works here because small whole numbers have exact float values.
    EXPECT_EQ(box->AnchoredPosition3D(), glm::vec3(30, 40, 0));
    EXPECT_EQ(ErrorOf("GameUtils.SetAnchoredPosition3D(box.transform, 5, 6, 7)"), "");
    EXPECT_EQ(box->AnchoredPosition3D(), glm::vec3(5, 6, 7));
    EXPECT_EQ(ErrorOf("GameUtils.SetAnchoredPosition(box.transform, 1, 2)"), "");
    EXPECT_EQ(box->AnchoredPosition3D(), glm::vec3(1, 2, 7)); // the 2D setter keeps z

    // The Child has a plain transform. The raised message has to contain the given words, since
    // `find` returns npos when they are absent.
    for (bool asTransform : {false, true}) {
        EXPECT_NE(
            OnChild(asTransform, "GameUtils.SetAnchoredPosition(target, 1, 2)").find("'Child' has no UI rectangle"),
            std::string::npos);
        EXPECT_NE(OnChild(asTransform, "GameUtils.SetAnchoredPosition3D(target, 1, 2, 3)").find("no UI rectangle"),
                  std::string::npos);
    }
}

// The members do not check what they are given: an absent or destroyed object is the script's error, raised to
// it, and nothing else happens.
TEST_F(Placement, AbsentOrDestroyedObjectsAreTheScriptsError) {
    // The second argument of CopyUIPrefab may be nil, which means the scene root, so the error in
    // that row comes from the first argument.
    const char* calls[] = {
        "GameUtils.GetPosition(target)",
        "GameUtils.SetPosition(target, 1, 2, 3)",
        "GameUtils.SetPosition(target, Vector3.New(1, 2, 3))",
        "GameUtils.GetLocalPosition(target)",
        "GameUtils.SetLocalScale(target, 1, 1, 1)",
        "GameUtils.GetEulerAngle(target)",
        "GameUtils.LookAt(target, 1, 2)",
        "GameUtils.LookAt(target, 1, 2, 3)",
        "GameUtils.SetTransformUp(target, Vector3.New(1, 0, 0))",
        "GameUtils.SetAnchoredPosition(target, 1, 2)",
        "GameUtils.SetLayer(target, 'UI', true)",
        "GameUtils.GetComponent('Image', target)",
        "GameUtils.DelayShow(target, 1)",
        "GameUtils.CopyUIPrefab(target, nil)",
    };
    Lua("target = nil");
    for (const char* call : calls) EXPECT_NE(ErrorOf(call), "") << call << " with nil";
    lua_State* L = State()->L();
    // The script gets its reference while the Child still exists, so the second round works on a
    // reference whose object has gone, not on nil.
    script::PushObject(L, child);
    lua_setglobal(L, "target");
    // The object goes at once, without waiting for a frame. The fixture's `child` pointer must not
    // be used after this line.
    engine.DestroyImmediate(child);
    for (const char* call : calls) EXPECT_NE(ErrorOf(call), "") << call << " on a destroyed object";
}

TEST_F(Placement, SetLayerByNameOrNumberAloneOrDepthFirstThroughTheTree) {
    SceneObject* grandchild = engine.CreateObject("Grandchild", child);
    // A sibling of the Child. Its layer staying 0 shows that the recursive form goes down from the
    // target and not sideways.
    SceneObject* second = engine.CreateObject("Second", parent);
    // Gives the number 9 a name, which the 'Fish' row then looks up.
    LayerNames::Of(engine).SetName(9, "Fish");
    struct Case {
        const char* what;
        const char* code;
        int parentLayer, childLayer, grandchildLayer, secondLayer;
        size_t errors;
    };
    const Case cases[] = {
        {"by number, the object alone", "GameUtils.SetLayer(target, 7, false)", 0, 7, 0, 0, 0},
        {"by number, with every descendant", "GameUtils.SetLayer(target, 7, true)", 0, 7, 7, 0, 0},
        {"by a built-in name", "GameUtils.SetLayer(target, 'UI', true)", 0, 5, 5, 0, 0},
        {"by a name the content gave", "GameUtils.SetLayer(target, 'Fish', false)", 0, 9, 0, 0, 0},
        {"the highest layer", "GameUtils.SetLayer(target, 31, true)", 0, 31, 31, 0, 0},
        {"an unknown name changes nothing", "GameUtils.SetLayer(target, 'Nowhere', true)", 0, 0, 0, 0, 1},
        {"a number past the last layer changes nothing", "GameUtils.SetLayer(target, 32, true)", 0, 0, 0, 0, 1},
        {"a negative number changes nothing", "GameUtils.SetLayer(target, -1, true)", 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four objects go back to layer 0, so a layer left at 0 means that the call did not
        // touch it.
        for (SceneObject* o : {parent, child, grandchild, second}) o->SetLayer(0);
        // Cleared for each case so that the error count belongs to that case alone.
        log.Clear();
        // A bad layer is logged and not raised, so the script runs through even in the rows that
        // expect one error.
        EXPECT_EQ(OnChild(false, c.code), "");
        EXPECT_EQ(parent->Layer(), c.parentLayer);
        EXPECT_EQ(child->Layer(), c.childLayer);
        EXPECT_EQ(grandchild->Layer(), c.grandchildLayer);
        EXPECT_EQ(second->Layer(), c.secondLayer);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
    }
    // The log still holds what the last case wrote, so the row with layer -1 has to stay last in
    // the table.
    EXPECT_TRUE(log.Contains("SetLayer: layer -1 for 'Child' is outside 0 to 31; layer kept"));
}

TEST_F(Placement, GetComponentFindsOrAddsTheComponent) {
    // The Child starts without an Image: the first call adds one, and the second has to return
    // that same component.
    EXPECT_EQ(OnChild(false, R"(
        local first = GameUtils.GetComponent("Image", target)
        again = GameUtils.GetComponent("Image", target) == first
        named = first.gameObject.name
    )"),
              "");
    EXPECT_EQ(Global("again"), "true");
    EXPECT_EQ(Global("named"), "Child");
    EXPECT_NE(child->GetComponent<Image>(), nullptr);
    // A second Image would make this 3, so the count also shows that the repeated call added
    // nothing.
    EXPECT_EQ(child->Components().size(), 2u); // the transform and the one image
    EXPECT_NE(OnChild(false, "GameUtils.GetComponent('NoSuchType', target)").find("no component type 'NoSuchType'"),
              std::string::npos);
    // The C++ form returns a reference to the component the scripts created.
    EXPECT_EQ(&GameUtils::GetComponent<Image>(*child), child->GetComponent<Image>());
}

TEST_F(Placement, CopyUIPrefabKeepsTheWorldPlacementUnderTheParentWithScaleOne) {
    std::string error;
    // The template's scale of 3 is there to be replaced: the copies are expected to have a local
    // scale of 1 whatever the source had.
    ObjectTemplate* tmpl = ObjectTemplate::Parse(
        engine, "Tip", "Template 'Tip' in test",
        R"({"name": "Tip", "components": [{"type": "Transform", "fields": {"localPosition": [5, 1, 0],
            "localScale": [3, 3, 3]}}], "children": [{"name": "Label"}]})",
        error);
    ASSERT_NE(tmpl, nullptr) << error;
    lua_State* L = State()->L();
    script::PushObject(L, tmpl);
    lua_setglobal(L, "tip");
    script::PushObject(L, parent);
    lua_setglobal(L, "parent");
    struct Case {
        const char* what;
        const char* code;
        const char* parentName;
    };
    // Under Parent, at (10, 0, 0) with scale 2, staying at world (5, 1, 0) takes the local
    // position ((5 - 10) / 2, 1 / 2, 0) = (-2.5, 0.5, 0). The last row copies a scene object,
    // itself a fresh copy at the root, in place of a template.
    const Case cases[] = {
        {"a template under a scene object", "copy = GameUtils.CopyUIPrefab(tip, parent)", "Parent"},
        {"a template under a transform", "copy = GameUtils.CopyUIPrefab(tip, parent.transform)", "Parent"},
        {"a template at the root", "copy = GameUtils.CopyUIPrefab(tip, nil)", ""},
        {"a scene object under a scene object",
         "copy = GameUtils.CopyUIPrefab(GameUtils.CopyUIPrefab(tip, nil), parent)", "Parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ErrorOf(c.code), "");
        // The comma expression first pushes the global and then yields -1, the index of the value
        // just pushed.
        auto* copy = script::Stack<SceneObject*>::Get(L, (lua_getglobal(L, "copy"), -1));
        // Takes the value off again so that the stack does not grow from case to case.
        lua_pop(L, 1);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Name(), "Tip");
        EXPECT_NE(copy->Find("Label"), nullptr);
        // A copy at the root has no parent, which the table writes as an empty name.
        EXPECT_EQ(copy->Parent() ? copy->Parent()->Name() : "", c.parentName);
        EXPECT_TRUE(Near(copy->GetTransform().Position(), {5, 1, 0}));
        EXPECT_EQ(copy->GetTransform().LocalScale(), glm::vec3(1, 1, 1));
    }
}

// An orthographic camera at the origin whose view is the screen's pixels: world (x, y) shows at screen
// (360 + x, 640 + y).
class World2UI : public PlacementFixture {
protected:
    World2UI() {
        SceneObject* o = engine.CreateObject("Main Camera");
        cam = o->AddComponent<Camera>();
        cam->SetOrthographic(true);
        // The orthographic size is half the view's height: 640 is half of 1280, so one world unit
        // covers one pixel.
        cam->SetOrthographicSize(640);
        engine.Step(0.02);
    }
    glm::vec2 Convert(const RectTransform& rect, const glm::vec3& world) {
        return GameUtils::World2UILocalPosition(engine, *cam, rect, world);
    }
    Camera* cam = nullptr;
};

// The box is centred at screen (460, 690), which is where world (100, 50) shows, so that point is
// its local origin. World (110, 35) shows at (470, 675), which is (10, -15) from the centre. The
// depth of 500 plays no part, as the camera is orthographic.
TEST_F(World2UI, ScreenSpaceRectanglesTakeTheScreenPoint) {
    RectTransform* box = UiBox("Box", 460, 690, 100, 100);
    engine.Step(0.02);
    EXPECT_EQ(Convert(*box, {100, 50, 10}), glm::vec2(0, 0));
    EXPECT_EQ(Convert(*box, {110, 35, 500}), glm::vec2(10, -15));
    // Outside the rectangle is still on its plane.
    EXPECT_EQ(Convert(*box, {-360, -640, 10}), glm::vec2(-460, -690));

    box->SetLocalScale({2, 2, 1});
    // World (110, 30) shows 10 to the right of and 20 below the centre. Halved by the scale of 2,
    // this is (5, -10).
    EXPECT_EQ(Convert(*box, {110, 30, 10}), glm::vec2(5, -10));

    // Turned edge-on, the straight view of the screen runs along its plane.
    box->SetLocalEulerAngles({0, 90, 0});
    // No single point of the plane answers to the screen point here, and the result is zero even
    // for a point away from the centre.
    EXPECT_EQ(Convert(*box, {100, 50, 10}), glm::vec2(0, 0));
    EXPECT_EQ(Convert(*box, {150, 80, 10}), glm::vec2(0, 0));

    lua_State* L = State()->L();
    script::PushObject(L, cam);
    lua_setglobal(L, "cam");
    script::PushObject(L, box);
    lua_setglobal(L, "box");
    // The turn is undone but the scale of 2 stays, so the offset (10, -15) comes out as (5, -7.5)
    // in the script.
    box->SetLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(ErrorOf("local p = GameUtils.World2UILocalPosition(cam, box, Vector3.New(110, 35, 1)) "
                      "got = p.x .. ' ' .. p.y"),
              "");
    EXPECT_EQ(Global("got"), "5 -7.5");
    // A missing rectangle is raised to the script as an error.
    EXPECT_NE(ErrorOf("GameUtils.World2UILocalPosition(cam, nil, Vector3.New(1, 2, 3))"), "");
}

TEST_F(World2UI, WorldSpaceRectanglesAreSeenThroughTheUiCamera) {
    // A world-space canvas 100 units in front of a perspective UI camera at (0, 0, -100) looking along +z; the
    // world camera's point shows at the screen point that the UI camera sees on the canvas.
    SceneObject* world = engine.CreateObject("WorldCanvas");
    auto* worldRect = world->AddComponent<RectTransform>();
    world->AddComponent<Canvas>()->SetRenderMode(Canvas::RenderMode::WorldSpace);
    worldRect->SetSizeDelta({100, 100});
    SceneObject* panelObject = engine.CreateObject("Panel", world);
    auto* panel = panelObject->AddComponent<RectTransform>();
    SceneObject* uiCamObject = engine.CreateObject("UICamera");
    uiCamObject->GetTransform().SetPosition({0, 0, -100});
    auto* uiCam = uiCamObject->AddComponent<Camera>();
    engine.Step(0.02);
    // With the canvas centre at the world origin, the UI camera at z = -100 looks straight at it
    // from 100 units away.
    worldRect->SetPosition({0, 0, 0});

    WindowMgr& mgr = WindowMgr::Instance(engine);
    // The conversion takes its UI camera from the window manager. Without one, a world-space
    // rectangle gives zero.
    mgr.UICamera = nullptr;
    EXPECT_EQ(Convert(*panel, {0, 0, 10}), glm::vec2(0, 0)) << "no UI camera";

    mgr.UICamera = uiCam;
    // The screen's centre: straight ahead of the UI camera, the canvas centre.
    EXPECT_TRUE(Near(glm::vec3(Convert(*panel, {0, 0, 10}), 0), {0, 0, 0}));
    // A point of the world camera at screen (360 + 64, 640): the UI camera's ray through that pixel meets the
    // canvas plane 100 in front at x = 100 * tan(30°) * 64 / 640.
    const float expectedX = 100.0f * std::tan(glm::radians(30.0f)) * 64.0f / 640.0f;
    // The screen is 640 pixels from centre to top, which the UI camera sees under 30 degrees. 64
    // pixels are a tenth of that, so x = 100 * 0.577 * 0.1, about 5.77.
    EXPECT_TRUE(Near(glm::vec3(Convert(*panel, {64, 0, 10}), 0), {expectedX, 0, 0}));

    // The canvas behind the UI camera: its ray never meets it.
    world->GetTransform().SetPosition({0, 0, -200});
    // The canvas now stands at z = -200, behind a camera at -100 that looks along +z. The result
    // is zero and not a mirrored point.
    EXPECT_EQ(Convert(*panel, {64, 0, 10}), glm::vec2(0, 0));
}

TEST_F(Placement, DelayShowOnlyLogs) {
    child->SetActive(false);
    EXPECT_EQ(OnChild(false, "GameUtils.DelayShow(target, 0.5)"), "");
    Frames(40);
    EXPECT_TRUE(log.Contains("!!!!!"));
    EXPECT_FALSE(child->ActiveSelf());
}

TEST_F(Placement, InputTouchOverUiNeedsAnEventSystemAndAHit) {
    // Centred at (100, 100) with sides of 80, the box covers 60 to 140 on both axes: (90, 110) is
    // inside and (400, 400) is outside.
    RectTransform* box = UiBox("Button", 100, 100, 80, 80);
    // The Image is what the pointer can hit.
    box->GetSceneObject().AddComponent<Image>();
    PointerInput& input = PointerInput::Of(engine);
    auto over = [&] {
        Lua("over = GameUtils.IsInputTouchOverUI()");
        return Global("over");
    };
    // Feeds one pointer action and runs a frame so that it takes effect before the next query. The
    // moves keep the default id 0 for the mouse, and the touches use 1 and 2.
    auto pointerAt = [&](glm::vec2 at, PointerAction::Kind kind, int id = 0) {
        PointerAction a;
        a.kind = kind;
        a.position = at;
        a.pointerId = id;
        input.Push(a);
        Frame();
    };
    EXPECT_EQ(over(), "false") << "no pointer yet";
    SceneObject* system = engine.CreateObject("EventSystem");
    system->AddComponent<EventSystem>();
    EXPECT_EQ(over(), "false") << "no pointer yet";
    pointerAt({100, 100}, PointerAction::Kind::Move);
    EXPECT_EQ(over(), "true") << "a mouse over the image";
    pointerAt({400, 400}, PointerAction::Kind::Move);
    EXPECT_EQ(over(), "false") << "a mouse over nothing";
    pointerAt({400, 400}, PointerAction::Kind::Down, 1);
    // The second touch is over the image, yet the first one decides as long as it is down.
    pointerAt({90, 110}, PointerAction::Kind::Down, 2);
    EXPECT_EQ(over(), "false") << "the first touch is over nothing";
    pointerAt({400, 400}, PointerAction::Kind::Up, 1);
    EXPECT_EQ(over(), "true") << "the touch still down is over the image";
    // The touch is still down over the image, so the change to false comes from the event system
    // alone.
    system->SetActive(false);
    EXPECT_EQ(over(), "false") << "no current event system";
}

} // namespace
} // namespace lumbera::test
