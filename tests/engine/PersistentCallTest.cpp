// Widget events connected to component methods in templates.
#include "engine/scene/Engine.h"
#include "engine/scene/Methods.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbera::test {
namespace {

// A prompt window's component, with methods its template connects its widgets to.
class Prompt : public Component {
    LUMBERA_TYPE(Prompt, Component)
public:
    using Component::Component;

    // The call is recorded first, because destroying the scene object takes this component and its
    // list with it. Nothing here may touch a member after the destruction.
    void OnSure() {
        calls.push_back("sure");
        if (destroyOnSure) GetEngine().DestroyImmediate(&GetSceneObject());
    }
    void OnToggle(bool on) { calls.push_back(std::string("toggle ") + (on ? "on" : "off")); }
    void OnValue(float v) { calls.push_back("value " + std::to_string(int(v * 100))); }
    void OnTarget(SceneObject* o) { calls.push_back("target " + (o ? o->Name() : std::string("none"))); }

    // The strings are the names a template writes under "method". The parameter of each method
    // decides what the event or the connection's argument must supply: nothing for OnSure; a bool,
    // a number or an object for the others.
    static void Register(ComponentRegistry& types) {
        types.Register<Prompt>({}, Methods<Prompt>()
                                       .Method<&Prompt::OnSure>("OnSure")
                                       .Method<&Prompt::OnToggle>("OnToggle")
                                       .Method<&Prompt::OnValue>("OnValue")
                                       .Method<&Prompt::OnTarget>("OnTarget"));
    }

    // Holds the calls in order of arrival, repeats included. Tests compare whole lists, so a call
    // that is missing, surplus or out of turn fails.
    std::vector<std::string> calls;
    bool destroyOnSure = false;
};

// The toggle's three connections differ in where the argument comes from: the first passes on the
// event's value, the second calls a method that takes none, the third passes its fixed false.
// Switching the toggle on therefore logs "toggle on", "sure", "toggle off", in list order. Pick
// hands over an object, named by its path in the template.
constexpr const char* kPrompt = R"({
  "name": "Box",
  "components": [{"type": "Prompt"}],
  "children": [
    {"name": "Sure", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnSure"}]}}]},
    {"name": "NotShow", "components": [{"type": "Toggle", "fields": {"isOn": false, "onValueChanged": [
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnToggle"},
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnSure"},
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnToggle", "argument": false}]}}]},
    {"name": "Volume", "components": [{"type": "Slider", "fields": {"onValueChanged": [
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnValue"}]}}]},
    {"name": "Pick", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": {"ref": "", "component": "Prompt"}, "method": "OnTarget", "argument": {"ref": "Volume"}}]}}]}
  ]
})";

class PersistentCallTest : public ::testing::Test {
protected:
    PersistentCallTest() {
        RegisterUiComponents(engine.ComponentTypes());
        Prompt::Register(engine.ComponentTypes());
    }
    // Expects the parse to fail and returns its message for an exact comparison. EXPECT is used
    // because a fatal ASSERT cannot stand in a method that returns a value.
    std::string ParseError(const std::string& json) {
        std::string error;
        EXPECT_EQ(ObjectTemplate::Parse(engine, "W", "Template 'W'", json, error), nullptr);
        return error;
    }

    Engine engine;
    // Declared after the engine whose log it takes, so it is built later and destroyed earlier.
    LogCapture log{engine.GetLog()};
};

// Each copy's widgets call the copy's own component, whether made from the template or copied from a copy.
TEST_F(PersistentCallTest, TemplateConnectionsCallTheMethodsOfTheirOwnCopy) {
    std::string error;
    ObjectTemplate* t = ObjectTemplate::Parse(engine, "Box", "Template 'Box'", kPrompt, error);
    ASSERT_NE(t, nullptr) << error;
    SceneObject* first = t->Instantiate();
    SceneObject* second = t->Instantiate();
    // Copied from a live object, not from the template: its widgets must call its own Prompt, not
    // the one of the second box.
    SceneObject* third = engine.Instantiate(*second);
    ASSERT_TRUE(first && second && third);
    for (SceneObject* box : {first, second, third}) {
        box->Find("Sure")->GetComponent<Button>()->Press();
        box->Find("NotShow")->GetComponent<Toggle>()->SetIsOn(true);
        box->Find("Volume")->GetComponent<Slider>()->SetValue(0.5f);
        box->Find("Pick")->GetComponent<Button>()->Press();
        // Each box must hold exactly its own six entries. A connection to another copy would leave
        // one out here and add one there.
        EXPECT_EQ(box->GetComponent<Prompt>()->calls,
                  (std::vector<std::string>{"sure", "toggle on", "sure", "toggle off", "value 50", "target Volume"}))
            << box->Name();
    }
    EXPECT_TRUE(log.Entries().empty());
}

// The connected calls run before the run-time listeners; a call that destroys the widget ends the delivery.
TEST_F(PersistentCallTest, ACallThatDestroysItsButtonEndsTheClick) {
    std::string error;
    SceneObject* box = ObjectTemplate::Parse(engine, "Box", "Template 'Box'", kPrompt, error)->Instantiate();
    auto* prompt = box->GetComponent<Prompt>();
    auto* sure = box->Find("Sure")->GetComponent<Button>();
    int listened = 0;
    sure->OnClick().AddListener([&] { ++listened; });
    sure->Press();
    EXPECT_EQ(listened, 1);
    // The first press ran with this off, so the connected call and the listener were both reached
    // and the count is 1. From here the connected call destroys the box, and the button under it,
    // before the listener's turn.
    prompt->destroyOnSure = true;
    // Taken while the button lives: after the press the plain pointer must not be used, but the
    // reference can still be asked.
    Ref<Button> ref(sure);
    sure->Press();
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(listened, 1);
}

// Fields that pull a slider's value into its range do not report while the copy is being built.
TEST_F(PersistentCallTest, BuildingASliderReportsNothing) {
    std::string error;
    ObjectTemplate* t = ObjectTemplate::Parse(engine, "S", "Template 'S'", R"({"name": "S", "components": [
        {"type": "Prompt"}, {"type": "Slider", "fields": {"value": 2.6, "minValue": 1, "maxValue": 10,
        "wholeNumbers": true, "onValueChanged": [{"target": {"ref": "", "component": "Prompt"}, "method": "OnValue"}]}}]})",
                                              error);
    ASSERT_NE(t, nullptr) << error;
    SceneObject* s = t->Instantiate();
    engine.Step(0.016);
    // The written 2.6 is rounded to the whole number 3, inside the range 1 to 10. So the value did
    // change during the build, and still no call may be logged.
    EXPECT_FLOAT_EQ(s->GetComponent<Slider>()->Value(), 3);
    EXPECT_TRUE(s->GetComponent<Prompt>()->calls.empty());
}

// A connection that cannot run is refused when the template is read, at its place in the file.
TEST_F(PersistentCallTest, BadConnectionsAreRefusedWithTheirPath) {
    // Puts one connection into the click list of the only child's only component, which fixes the
    // path the expected messages begin with. The parent carries the Prompt.
    auto button = [](const std::string& call) {
        return R"({"name": "Box", "components": [{"type": "Prompt"}], "children": [{"name": "Sure", "components":
            [{"type": "Button", "fields": {"onClick": [)" +
               call + "]}}]}]}";
    };
    const std::string at = "Template 'W': /children/0/components/0/fields/onClick/0";
    // The whole message is compared, path included. An argument of a usable kind that does not
    // suit the method is reported at /method; one of a kind that cannot be passed at all, such as
    // the string "x", is reported at /argument.
    struct Case {
        std::string call, error;
    } cases[] = {
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "Nope"})",
         at + "/method: Prompt has no method 'Nope' a template can call"},
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "OnToggle"})",
         at + "/method: Prompt.OnToggle takes a bool but is given nothing"},
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "OnTarget"})",
         at + "/method: Prompt.OnTarget takes an object but is given nothing"},
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "OnValue", "argument": true})",
         at + "/method: Prompt.OnValue takes a number but is given a bool"},
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "OnSure", "argument": "x"})",
         at + "/argument: expected a bool, a number or a reference {\"ref\": \"path\"}"},
        {R"({"target": {"ref": ""}, "method": "OnSure"})",
         at + "/target: expected a reference to a component {\"ref\": \"path\", \"component\": \"Type\"}"},
        {R"({"target": {"ref": "Nowhere", "component": "Prompt"}, "method": "OnSure"})",
         at + "/target: no object 'Nowhere' in the template"},
        {R"({"target": {"ref": "Sure", "component": "Prompt"}, "method": "OnSure"})",
         at + "/target: the object 'Sure' has no Prompt"},
        {R"({"target": {"asset": "Icon"}, "method": "OnSure"})",
         at +
             "/target: expected a reference {\"ref\": \"path\"} to an object of the template: a Component is no asset"},
        {R"({"target": {"ref": "", "component": "Prompt"}, "method": "OnSure", "extra": 1})",
         at + "/extra: unknown key 'extra'"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseError(button(c.call)), c.error) << c.call;
    EXPECT_EQ(ParseError(R"({"name": "B", "components": [{"type": "Button", "fields": {"onClick": 3}}]})"),
              "Template 'W': /components/0/fields/onClick: expected an array");
}

} // namespace
} // namespace lumbera::test
