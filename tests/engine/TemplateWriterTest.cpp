// A tree written by the template writer parses again and builds a copy with the same objects, flags and field
// values, references pointing inside the new copy.
#include "TemplateFixture.h"

#include "engine/core/JsonReader.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/TemplateWriter.h"

#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"
#include <functional>

using namespace lumbera;
using lumbera::test::Gauge;

namespace {

// Not registered: the writer leaves it out, as no template could hold it.
class Unlisted : public Component {
    LUMBERA_TYPE(Unlisted, Component)
public:
    using Component::Component;
    // Takes no part in stepping; the class exists only to be present on an object while unknown to
    // the registry.
    bool Steps() const override { return false; }
};

// Covers what the writer has to carry over: an inactive object, a disabled component, a null in a
// reference list, references to objects and to components, and button calls with and without an
// argument. "Knob" sits two levels down so that paths with more than one part are written too.
const char* kTree = R"({"name": "Root", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [720, 1280], "pivot": [0.25, 0.75]}},
    {"type": "Gauge", "fields": {"flag": true, "count": -3, "speed": 2.5, "label": "hi", "offset": [1, 2],
        "tint": [1, 2, 3, 4], "turn": {"euler": [0, 90, 0]}, "target": {"ref": "Panel/Knob"},
        "targets": [{"ref": ""}, null, {"ref": "Panel", "component": "Gauge"}], "tags": ["a", "b"],
        "anything": [1.5, 2, 3], "picky": 1, "buddy": {"ref": "Panel", "component": "Gauge"}}}],
  "children": [
    {"name": "Panel", "active": false, "components": [{"type": "Gauge", "enabled": false, "fields": {"speed": 7}}],
     "children": [{"name": "Knob", "components": [
        {"type": "Transform", "fields": {"localPosition": [1, 2, 3], "localScale": [2, 2, 2]}},
        {"type": "Button", "fields": {"onClick": [
            {"target": {"ref": "Panel", "component": "Gauge"}, "method": "Ping"},
            {"target": {"ref": "", "component": "Gauge"}, "method": "Pong", "argument": 0.5}]}}]}]}]})";

class TemplateWriterTest : public test::TemplateFixture {
protected:
    TemplateWriterTest() {
        // Needed for the Button in the tree, whose type the parser must know by name.
        RegisterUiComponents(engine.ComponentTypes());
        // Button calls need methods the target type offers.
        std::vector<FieldDescriptor> fields = engine.ComponentTypes().Find("Gauge")->fields;
        // The methods do nothing when invoked. The test needs only their names and argument kinds,
        // so that the calls in the tree can be accepted.
        auto none = [](Component&, const FieldValue&) {};
        // Registers Gauge a second time, now with methods. The fields were copied out first, as a
        // registration takes the full list and they would otherwise be lost.
        engine.ComponentTypes().Register<Gauge>(
            fields, {{"Ping", MethodArgKind::None, none}, {"Pong", MethodArgKind::Float, none}});
    }

    // Every field of every component of a and b (same shape) holds the same value, references compared by
    // where they point in their own tree.
    void ExpectSameTree(const SceneObject& a, const SceneObject& b, const SceneObject& rootA,
                        const SceneObject& rootB) {
        // The traces nest with the recursion, so a failure shows the names from the root down to
        // the object that differs.
        SCOPED_TRACE(a.Name());
        EXPECT_EQ(a.Name(), b.Name());
        EXPECT_EQ(a.ActiveSelf(), b.ActiveSelf());
        EXPECT_EQ(a.Layer(), b.Layer());
        // Asserted, because the loop at the end indexes the children of both trees with the same
        // counter.
        ASSERT_EQ(a.ChildCount(), b.ChildCount());
        for (const auto& c : a.Components()) {
            const ComponentType* type = engine.ComponentTypes().Find(c->Type());
            // An unregistered component has no fields to compare and is not expected in the copy.
            if (!type) continue;
            // Looked up by type rather than by position, which works as long as an object holds no
            // two components of one type, as in this tree.
            const Component* other = b.GetComponent(c->Type());
            ASSERT_NE(other, nullptr) << c->Type().name;
            EXPECT_EQ(c->Enabled(), other->Enabled());
            for (const FieldDescriptor& d : type->fields)
                EXPECT_EQ(Where(d.get(*c), rootA), Where(d.get(*other), rootB)) << c->Type().name << "." << d.name;
        }
        for (size_t i = 0; i < a.ChildCount(); ++i) ExpectSameTree(*a.Child(i), *b.Child(i), rootA, rootB);
    }

    // The value with every reference replaced by the path of its object below root (as a text).
    FieldValue Where(FieldValue v, const SceneObject& root) {
        // Turns one reference into text. The value was passed by copy, so changing it here does
        // not touch the component.
        auto path = [&](ObjectRefValue& r) {
            const Object* o = engine.Registry().Resolve(r.id);
            const auto* c = Cast<Component>(o);
            // An id may belong to a component or to a scene object; in both cases the path is that
            // of the scene object.
            const SceneObject* s = c ? &c->GetSceneObject() : Cast<SceneObject>(o);
            // An unset reference becomes "none", which keeps it apart from the root, whose path is
            // the empty string.
            std::string p = s ? "" : "none";
            // Walks up and puts each name in front: for Knob the text grows from "" to "Knob/" to
            // "Panel/Knob/". The walk stops below the root, so the root's own name is not part of
            // the path.
            for (const SceneObject* up = s; up && up != &root; up = up->Parent()) p = up->Name() + "/" + p;
            r.id = ObjectId{};
            // A component adds its type, so Panel's Gauge reads "Panel/:Gauge" and differs from
            // Panel itself, "Panel/".
            return p + (c ? std::string(":") + c->Type().name : "");
        };
        if (auto* r = std::get_if<ObjectRefValue>(&v)) return path(*r);
        if (auto* list = std::get_if<std::vector<ObjectRefValue>>(&v)) {
            std::vector<std::string> out;
            for (auto& r : *list) out.push_back(path(r));
            return out;
        }
        if (auto* calls = std::get_if<std::vector<PersistentCall>>(&v)) {
            std::vector<std::string> out;
            // A call becomes one line of target, method, argument kind and float argument, so a
            // difference in any of these makes the texts unequal.
            for (auto& c : *calls)
                out.push_back(path(c.target) + " " + c.method + " " + std::to_string(int(c.argumentKind)) + " " +
                              std::to_string(c.floatArgument));
            return out;
        }
        // Values without references mean the same in both trees and are compared as they are.
        return v;
    }
};

TEST_F(TemplateWriterTest, AWrittenTreeBuildsTheSameCopy) {
    SceneObject* original = Parse(kTree)->Instantiate();
    ASSERT_NE(original, nullptr);
    // Added to the live object, since the parser refuses a type it does not know and so the JSON
    // could not contain it.
    original->Find("Panel/Knob")->AddComponent<Unlisted>();
    const std::string json = WriteTemplate(*original, engine.ComponentTypes());
    // The written text goes through the same parser as a handwritten one, so a key or value that
    // the parser refuses fails here, with the JSON printed.
    ObjectTemplate* again = Parse(json);
    ASSERT_NE(again, nullptr) << json;
    SceneObject* copy = again->Instantiate();
    ASSERT_NE(copy, nullptr);
    // Each tree is passed twice, as the object to compare and as the root that paths are measured
    // from.
    ExpectSameTree(*original, *copy, *original, *copy);
    EXPECT_EQ(copy->Find("Panel/Knob")->GetComponent<Unlisted>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Gauge>()->buddy.Get(), copy->Find("Panel")->GetComponent<Gauge>())
        << "references point inside the new copy";
    // The run must be quiet as a whole: leaving out the unregistered component is not worth a
    // warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(TemplateWriterTest, AssetsAreNamedAndReferencesOutOfTheTreeAreNull) {
    SceneObject* outside = engine.CreateObject("Outside");
    SceneObject* root = engine.CreateObject("Root");
    auto* g = root->AddComponent<Gauge>();
    // "Outside" is not below "Root", so no path from the written root can name it and the writer
    // has to put null.
    g->target = ObjectRefValue{outside->Id()};
    g->note = engine.CreateAsset<TextAsset>("Note", "text");
    struct Case {
        const char* name;
        // Tells the writer which bundle an asset is in. It may be empty, as in the first case, and
        // then only the asset's name is written.
        std::function<std::string(const Asset&)> bundleOf;
        nlohmann::json note;
    };
    const Case cases[] = {
        {"own bundle", {}, {{"asset", "Note"}}},
        {"another bundle", [](const Asset&) { return "ui/notes"; }, {{"asset", "Note"}, {"bundle", "ui/notes"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json written = ParseJson(WriteTemplate(*root, engine.ComponentTypes(), c.bundleOf));
        // Index 0 is the object's transform, so the added Gauge is the second component. The next
        // line confirms it.
        const nlohmann::json& fields = written["components"][1]["fields"];
        EXPECT_EQ(written["components"][1]["type"], "Gauge");
        EXPECT_EQ(fields["note"], c.note);
        EXPECT_TRUE(fields["target"].is_null());
        EXPECT_FALSE(fields.contains("anything")) << "a field without a value is left out";
    }
}

} // namespace
