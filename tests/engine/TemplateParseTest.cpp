/*
 * Checks which JSON texts the template parser accepts and the exact message it gives for the
 * others. The refusals are table-driven: each row is parsed on its own, must return null, and must
 * name the template and the JSON path of the fault. The remaining tests cover the depth limit,
 * references to objects further down the tree, and asset references, which are recorded with their
 * path but stay empty in a copy built from text alone.
 */
#include "engine/TemplateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumbera;

namespace {

class TemplateParseTest : public test::TemplateFixture {};

// One Gauge field of the root with a bad value: the message names the template and the JSON path.
TEST_F(TemplateParseTest, BadFieldValuesNameTheirPath) {
    // The three parts are the field's name, its value as raw JSON, and the end of the expected
    // message.
    struct Case {
        const char* field;
        const char* value;
        const char* error; // after "Template 'W' in test: /components/0/fields/"
    };
    // A fault inside a value extends the path: a bad fourth number of "tint" is reported at
    // "tint/3", counting from 0, whereas an array of the wrong length is reported at the field
    // itself.
    const Case cases[] = {
        {"flag", "1", "flag: expected true or false"},
        {"count", "1.5", "count: expected an integer"},
        {"speed", "\"fast\"", "speed: expected a number"},
        {"label", "3", "label: expected a string"},
        {"offset", "[1]", "offset: expected an array of 2 numbers"},
        {"tint", "[1, 2, 3, \"a\"]", "tint/3: expected a number"},
        {"turn", "\"x\"", "turn: expected [x, y, z, w] or {\"euler\": [x, y, z]}"},
        {"turn", "{\"euler\": [1, 2]}", "turn/euler: expected an array of 3 numbers"},
        {"target", "\"Child\"", "target: expected a reference {\"ref\": \"path\"} or {\"asset\": \"Name\"}, or null"},
        {"target", "{\"ref\": \"Nope\"}", "target: no object 'Nope' in the template"},
        {"target", "{\"ref\": \"Child\", \"component\": \"Gauge\"}", "target: the object 'Child' has no Gauge"},
        {"target", "{\"ref\": \"Child\", \"to\": 1}", "target/to: unknown key 'to'"},
        {"targets", "[{\"ref\": \"\"}, 5]",
         "targets/1: expected a reference {\"ref\": \"path\"} or {\"asset\": \"Name\"}, or null"},
        {"tags", "[\"a\", 1]", "tags/1: expected a string"},
        {"note", "\"Hello\"",
         "note: expected an asset reference {\"asset\": \"Name\"} or {\"asset\": \"Name\", \"bundle\": \"name\"}, or "
         "null"},
        {"note", "{\"ref\": \"Child\"}",
         "note: expected an asset reference {\"asset\": \"Name\"} or {\"asset\": \"Name\", \"bundle\": \"name\"}: a "
         "TextAsset is an asset"},
        {"note", "{\"asset\": \"\"}", "note/asset: expected the name of an asset"},
        {"note", "{\"asset\": 3}", "note/asset: expected a string"},
        {"note", "{\"asset\": \"A\", \"bundle\": \"\"}", "note/bundle: expected the name of a bundle"},
        {"note", "{\"asset\": \"A\", \"from\": \"b\"}", "note/from: unknown key 'from'"},
        {"buddy", "{\"asset\": \"A\"}",
         "buddy: expected a reference {\"ref\": \"path\"} to an object of the template: a Gauge is no asset"},
        {"nope", "1", "nope: Gauge has no field 'nope'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // For "flag" and "1" this gives a root whose Gauge has {"flag": 1} and one child named
        // "Child". The child has no components, which is what the "has no Gauge" row relies on.
        std::string json = std::string(R"({"name": "Root", "components": [{"type": "Gauge", "fields": {")") + c.field +
                           "\": " + c.value + R"(}}], "children": [{"name": "Child"}]})";
        std::string error;
        // Compared again after the parse: a refused template must not leave an asset behind in the
        // engine.
        size_t assets = engine.AssetCount();
        EXPECT_EQ(ObjectTemplate::Parse(engine, "W", "Template 'W' in test", json, error), nullptr);
        EXPECT_EQ(error, std::string("Template 'W' in test: /components/0/fields/") + c.error);
        EXPECT_EQ(engine.AssetCount(), assets);
    }
}

TEST_F(TemplateParseTest, BadTreesNameTheirPath) {
    struct Case {
        const char* json;
        const char* error;
    };
    // A fault of the root itself has the path "/". The row without a name shows that the name is
    // required and that its absence is reported as a wrong type, and the misspelt "chlidren" shows
    // that unknown keys are errors rather than ignored.
    const Case cases[] = {
        {R"([])", "/: expected an object"},
        {R"({"active": true})", "/name: expected a string"},
        {R"({"name": "R", "chlidren": []})", "/chlidren: unknown key 'chlidren'"},
        {R"({"name": "R", "layer": 32})", "/layer: expected a layer from 0 to 31"},
        {R"({"name": "R", "children": {}})", "/children: expected an array"},
        {R"({"name": "R", "children": [{"name": "C", "components": [7]}]})",
         "/children/0/components/0: expected an object"},
        {R"({"name": "R", "components": [{"type": "Gauge", "enabled": "no"}]})",
         "/components/0/enabled: expected true or false"},
        {R"({"name": "R", "components": [{"type": "Gauge", "fields": []}]})",
         "/components/0/fields: expected an object"},
        {R"({"name": "R", "components": [{"type": "Sprocket"}]})",
         "/components/0/type: unknown component type 'Sprocket'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(ObjectTemplate::Parse(engine, "W", "Template 'W' in test", c.json, error), nullptr);
        EXPECT_EQ(error, std::string("Template 'W' in test: ") + c.error);
    }
}

TEST_F(TemplateParseTest, TreesDeeperThanTheLimitAreRefused) {
    // Wraps a leaf in the given number of parents, so the tree has depth + 1 levels: nested(1) is
    // one object with one child.
    auto nested = [](int depth) {
        std::string json;
        for (int i = 0; i < depth; ++i) json += R"({"name": "n", "children": [)";
        json += R"({"name": "leaf"})";
        // Closes one children array and one object for each parent opened above.
        for (int i = 0; i < depth; ++i) json += "]}";
        return json;
    };
    std::string error;
    // 255 parents and the leaf make 256 levels, the deepest tree that is accepted. One more parent
    // makes 257 and is refused.
    EXPECT_NE(ObjectTemplate::Parse(engine, "W", "T", nested(255), error), nullptr) << error;
    EXPECT_EQ(ObjectTemplate::Parse(engine, "W", "T", nested(256), error), nullptr);
    // Only the end is compared, since the full path repeats "/children/0" once for each level.
    EXPECT_TRUE(error.ends_with("/children/0: the tree is deeper than 256 levels")) << error;
}

// References can only be checked once the whole tree is known, and a component name has to match
// derived types as well. Here B lists only a RectTransform, yet "Transform" finds it.
TEST_F(TemplateParseTest, ReferencesMayPointAtLaterObjectsAndAtInheritedComponentTypes) {
    // The target is further down the tree than the field; "Transform" names a RectTransform too.
    ObjectTemplate* t = Parse(R"({"name": "R",
        "components": [{"type": "Gauge", "fields": {
            "target": {"ref": "A/B", "component": "Transform"},
            "targets": [null, {"ref": ""}, {"ref": "A/B", "component": "RectTransform"}]}}],
        "children": [{"name": "A", "children": [{"name": "B", "components": [{"type": "RectTransform"}]}]}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(engine.Roots().empty()); // a template is never in the scene
}

// Asset references keep what they name and where they stand; the loader finds them (a template parsed from text
// alone leaves them empty).
TEST_F(TemplateParseTest, AssetReferencesKeepTheirNameBundleTypeAndPath) {
    ObjectTemplate* t = Parse(R"({"name": "R", "components": [{"type": "Gauge", "fields": {
        "note": {"asset": "Hello", "bundle": "ui/texts"},
        "target": {"asset": "Icon"},
        "targets": [{"ref": ""}, {"asset": "Gold"}]}}]})");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> seen;
    // Collects each reference as "path asset@bundle type", so one string comparison covers all
    // four parts.
    ForEachAssetRef(t->Root(), [&](const TemplateRef& r) {
        seen.push_back(r.where + " " + r.asset + "@" + r.bundle + " " + r.assetType->name);
    });
    // Sorted so that the test does not depend on the order in which the references are visited.
    std::sort(seen.begin(), seen.end());
    // Nothing after the "@" means that no bundle was named. The field "note" asks for a TextAsset,
    // while a plain object reference accepts any Asset.
    EXPECT_EQ(seen, (std::vector<std::string>{"/components/0/fields/note Hello@ui/texts TextAsset",
                                              "/components/0/fields/target Icon@ Asset",
                                              "/components/0/fields/targets/1 Gold@ Asset"}));
    SceneObject* copy = t->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto* gauge = copy->GetComponent<test::Gauge>();
    EXPECT_FALSE(gauge->note.Alive());
    EXPECT_EQ(gauge->target, ObjectRefValue{});
    // The unfilled asset entry still takes up its slot, so the list keeps two elements and the
    // object reference stays at index 0.
    ASSERT_EQ(gauge->targets.size(), 2u);
    EXPECT_EQ(gauge->targets[0].id, copy->Id());
    EXPECT_EQ(gauge->targets[1], ObjectRefValue{});
}

} // namespace
