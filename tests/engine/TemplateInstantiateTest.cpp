/*
 * Checks what instantiating a parsed template puts into the scene. One shared JSON tree is built
 * into copies whose names, flags, field values and references are compared with the text. The
 * engine-wide awake log shows that components are told of their creation only once their fields
 * and references are in place. A last test makes a setter throw halfway and expects the scene to
 * be as it was before.
 */
#include "engine/TemplateFixture.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

using namespace lumbera;
using test::Gauge;

namespace {

class TemplateInstantiateTest : public test::TemplateFixture {
protected:
    // The log is a singleton of the engine and each test has its own engine, so lines never carry
    // over between tests.
    const std::vector<std::string>& Awakes() { return engine.Singleton<test::GaugeAwakeLog>().lines; }
};

// The root's references point down to a button that is built later, and the button sits below an
// inactive panel with its own component disabled. This covers forward references and creation
// under an inactive parent in one tree.
const char* kWindowTree = R"({"name": "Window", "layer": 5,
    "components": [{"type": "RectTransform", "fields": {"sizeDelta": [720, 1280]}},
                   {"type": "Gauge", "fields": {
                       "flag": true, "count": -3, "speed": 2, "label": "hi", "offset": [1, 2], "tint": [1, 2, 3, 4],
                       "turn": {"euler": [0, 90, 0]}, "tags": ["a", "b"], "anything": [1.5, 2, 3],
                       "target": {"ref": "Panel/Button"},
                       "targets": [{"ref": "Panel/Button", "component": "Gauge"}, null, {"ref": ""}]}}],
    "children": [{"name": "Panel", "active": false, "children": [
        {"name": "Button", "components": [{"type": "Gauge", "enabled": false, "fields": {"speed": 7}}]}]}]})";

TEST_F(TemplateInstantiateTest, BuildsTheTreeWithItsFieldsSet) {
    ObjectTemplate* t = Parse(kWindowTree);
    ASSERT_NE(t, nullptr);
    SceneObject* root = t->Instantiate();
    ASSERT_NE(root, nullptr);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0].get(), root);

    EXPECT_EQ(root->Name(), "Window");
    EXPECT_EQ(root->Layer(), 5);
    auto* rect = root->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(&root->GetTransform(), rect); // the UI rectangle replaced the plain transform
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(720, 1280));

    auto* g = root->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->flag);
    EXPECT_EQ(g->count, -3);
    EXPECT_EQ(g->speed, 2.0);
    EXPECT_EQ(g->label, "hi");
    EXPECT_EQ(g->offset, glm::vec2(1, 2));
    EXPECT_EQ(g->tint, glm::vec4(1, 2, 3, 4));
    // Rotating (1, 0, 0) by 90 degrees about y gives x = cos 90 = 0 and z = -sin 90 = -1.
    // Comparing a turned vector avoids depending on the sign of the quaternion, as q and -q are
    // the same rotation.
    glm::vec3 turned = g->turn * glm::vec3(1, 0, 0); // a quarter turn about y
    EXPECT_NEAR(turned.x, 0, 1e-5f);
    EXPECT_NEAR(turned.z, -1, 1e-5f);
    EXPECT_EQ(g->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g->anything, FieldValue(glm::vec3(1.5f, 2, 3))); // a self-checking field gets what the JSON looks like

    SceneObject* panel = root->Find("Panel");
    // The path is relative to the root and leaves out the root's own name. The lookup also has to
    // pass through the inactive panel.
    SceneObject* button = root->Find("Panel/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    auto* buttonGauge = button->GetComponent<Gauge>();
    EXPECT_FALSE(buttonGauge->Enabled());
    EXPECT_EQ(buttonGauge->speed, 7.0);
}

TEST_F(TemplateInstantiateTest, ReferencesPointInsideEachCopy) {
    ObjectTemplate* t = Parse(kWindowTree);
    ASSERT_NE(t, nullptr);
    // Both copies share one parent, so a reference that leaked from one copy to the other would
    // show up as a wrong id below.
    SceneObject* parent = engine.CreateObject("Canvas");
    SceneObject* a = t->Instantiate(parent);
    SceneObject* b = t->Instantiate(parent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Parent(), parent);
    EXPECT_EQ(parent->ChildCount(), 2u);
    for (SceneObject* copy : {a, b}) {
        auto* g = copy->GetComponent<Gauge>();
        SceneObject* button = copy->Find("Panel/Button");
        EXPECT_EQ(g->target.id, button->Id());
        ASSERT_EQ(g->targets.size(), 3u);
        // With a "component" key the reference holds the component's id, while the plain path
        // above holds the id of the scene object.
        EXPECT_EQ(g->targets[0].id, button->GetComponent<Gauge>()->Id());
        // A null entry keeps its place in the list as an empty id, so later entries do not shift.
        EXPECT_EQ(g->targets[1].id, ObjectId{});
        // The empty path names the root of the copy itself.
        EXPECT_EQ(g->targets[2].id, copy->Id());
    }
}

TEST_F(TemplateInstantiateTest, CreationMomentsSeeTheirFieldsAndReferences) {
    ObjectTemplate* t = Parse(kWindowTree);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Instantiate(), nullptr);
    // Tree order; the button's creation moment runs although its object is inactive.
    EXPECT_EQ(Awakes(), (std::vector<std::string>{"Window speed=2 target=set", "Button speed=7 target=none"}));
}

TEST_F(TemplateInstantiateTest, AFailedBuildLeavesNothingInTheScene) {
    // The value -1 is a valid number, so parsing accepts it and the setter refuses it only during
    // the build. "Ok" stands before "Bad" so that there is a sound sibling to be cleaned up as
    // well.
    ObjectTemplate* t = Parse(R"({"name": "Root", "children": [
        {"name": "Ok", "components": [{"type": "Gauge", "fields": {"speed": 1}}]},
        {"name": "Bad", "components": [{"type": "Gauge", "fields": {"picky": -1}}]}]})");
    ASSERT_NE(t, nullptr);
    size_t roots = engine.Roots().size();
    // Counted after parsing, so that whatever the template itself registers is not mistaken for a
    // leftover of the build.
    size_t live = engine.Registry().LiveCount();
    EXPECT_EQ(t->Instantiate(), nullptr);
    // Asserted, because back() on an empty list would be undefined.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(
        log.Entries().back().text,
        "Failed to instantiate Template 'W' in test: field 'picky' of Gauge on 'Bad' refused its value: negative");
    EXPECT_EQ(engine.Roots().size(), roots);
    EXPECT_EQ(engine.Registry().LiveCount(), live); // the half-built copy is gone
    EXPECT_TRUE(Awakes().empty());                  // and no component was told it exists
}

} // namespace
