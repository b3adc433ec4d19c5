/*
 * Checks which renderers SpriteRenderer::AllEnabled yields for an engine, and in what order.
 * Sprite makes an object with a renderer, and Order joins the names of the listed renderers'
 * objects into one string, so a single comparison checks membership and order together. The tests
 * change the list through SetActive, DestroyImmediate and new sprites, then read it back.
 */
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumbera;

namespace {

// The drawer's list of enabled renderers: enable order kept through disabling, re-enabling and destroying,
// however many holes disabling leaves.
class EnabledListTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(engine.ComponentTypes()); }

    SceneObject* Sprite(const std::string& name) {
        SceneObject* o = engine.CreateObject(name);
        o->AddComponent<SpriteRenderer>();
        return o;
    }
    std::string Order() {
        std::string out;
        for (SpriteRenderer* r : SpriteRenderer::AllEnabled(engine)) out += r->GetSceneObject().Name();
        return out;
    }

    Engine engine;
};

TEST_F(EnabledListTest, KeepsEnableOrderThroughDisableAndDestroy) {
    SceneObject* a = Sprite("a");
    SceneObject* b = Sprite("b");
    SceneObject* c = Sprite("c");
    EXPECT_EQ(Order(), "abc");
    b->SetActive(false);
    EXPECT_EQ(Order(), "ac");
    b->SetActive(false); // disabling twice takes out nothing more
    b->SetActive(true);  // a re-enabled renderer goes to the end
    EXPECT_EQ(Order(), "acb");
    engine.DestroyImmediate(a);
    SceneObject* d = Sprite("d");
    EXPECT_EQ(Order(), "cbd");
    c->SetActive(false);
    d->SetActive(false);
    EXPECT_EQ(Order(), "b");
}

TEST_F(EnabledListTest, ManyHolesAreClosedInOrder) {
    std::vector<SceneObject*> objects;
    std::string expected;
    for (int i = 0; i < 300; ++i) objects.push_back(Sprite(std::string(1, char('A' + i % 26))));
    // Two of every three renderers are disabled before the list is read again, so 200 of the 300
    // entries go and the 100 with i % 3 == 0 must close up in their old order.
    for (int i = 0; i < 300; ++i) {
        if (i % 3 != 0)
            objects[i]->SetActive(false);
        else
            expected += char('A' + i % 26);
    }
    EXPECT_EQ(Order(), expected);
    // The 100 re-enabled here join after the survivors, not back in their old places: the "B" of i
    // = 1 follows the "L" of i = 297.
    for (int i = 0; i < 300; ++i)
        if (i % 3 == 1) objects[i]->SetActive(true), expected += char('A' + i % 26);
    EXPECT_EQ(Order(), expected);
}

} // namespace
