/*
 * Packs animation clips, an animator controller and a template from JSON text, then checks either
 * the running result or the error. The good path writes the files with WriteGood, assembles and
 * writes the bundle, opens it in the engine, instantiates the template and steps the clock through
 * both clips. The bad path writes one faulty file at a time and looks for the file name and JSON
 * path in the message. The expected poses follow from the keys in WriteGood, so a change to those
 * keys means working out the numbers in the play test again.
 */
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/template/ObjectTemplate.h"
#include "support/TestPaths.h"
#include "tools/BundleAssembler.h"
#include "tools/ContentCatalogue.h"
#include "tools/PackError.h"

#include "tools/AssemblyFixture.h"

#include <gtest/gtest.h>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// Clips and controllers in a bundle folder "Creature", packed by the assembler the pack command uses and loaded
// back through the bundle reader.
class PackAnim : public AssemblyFixture {
protected:
    void Png(const std::string& file) {
        // 2 x 2 pixels of 4 bytes are the 16 bytes given here, all 0xff: opaque white.
        auto encoded = codec.EncodePng({2, 2, std::vector<uint8_t>(16, 0xff)});
        dir.Write("Creature/" + file, std::string(encoded.bytes.begin(), encoded.bytes.end()));
    }
    // The bundle's name is the folder's name in lower case.
    AssembledBundle Assemble() { return AssembleBundle("creature"); }
    std::string ErrorOf() { return AssemblyErrorOf("creature"); }
    void WriteGood() {
        Png("Fin1.png");
        Png("Fin2.png");
        // Keys may be objects or [time, value] pairs. The Tail rises from 0 to 2 over one second,
        // while its sprite key holds until the next one, so the picture changes at 0.5 s.
        dir.Write("Creature/Swim.anim.json", R"({"length": 1, "wrapMode": "loop", "bindings": [
            {"path": "Tail", "property": "localPosition.y", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [1, 2]]},
            {"path": "Tail", "property": "sprite", "keys": [{"time": 0, "sprite": "Fin1"}, {"time": 0.5, "sprite": "Fin2"}]}],
            "events": [{"time": 0.5, "function": "OnHalf", "string": "half"}]})");
        // The binding has no path, so it moves the animated object itself: its x scale goes from 1
        // to 0 in half a second, without a loop.
        dir.Write("Creature/Die.anim.json", R"({"length": 0.5, "bindings": [
            {"property": "localScale.x", "keys": [{"time": 0, "value": 1, "interpolation": "linear"}, [0.5, 0]]}]})");
        dir.Write("Creature/Fish.controller.json", R"({"parameters": [{"name": "die", "type": "trigger"}],
            "layers": [{"name": "Base", "defaultState": "swim", "states": [{"name": "swim", "clip": "Swim"},
              {"name": "die", "clip": "Die"}],
              "anyStateTransitions": [{"to": "die", "conditions": [{"parameter": "die", "mode": "if"}]}]}]})");
        // The controller and the template are both called Fish, which is allowed because they are
        // different kinds of asset. The child's name has to match the path "Tail" in the clip.
        dir.Write("Creature/Fish.template.json", R"({"name": "Fish", "components": [
            {"type": "Animator", "fields": {"runtimeAnimatorController": {"asset": "Fish"}}}],
            "children": [{"name": "Tail", "components": [{"type": "SpriteRenderer"}]}]})");
    }
};

TEST_F(PackAnim, ClipsAndControllersPackLoadAndPlayOnATemplate) {
    WriteGood();
    std::string error;
    ASSERT_TRUE(Assemble().writer.Write(dir.Path() / "out/creature", error)) << error;
    // Wired before anything is loaded, since the clip's sprites come from PNG images that have to
    // be decoded.
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    ResourceBundle* bundle = ResourceBundle::Open(engine, (dir.Path() / "out/creature").string(), "creature");
    ASSERT_NE(bundle, nullptr);
    auto* tpl = bundle->LoadAsset<ObjectTemplate>("Fish");
    ASSERT_NE(tpl, nullptr);
    SceneObject* fish = tpl->Instantiate();
    ASSERT_NE(fish, nullptr);
    auto* animator = fish->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->Controller(), nullptr);
    // The clips come in the order of the states that use them, Swim then Die, not sorted by name.
    auto clips = animator->Controller()->AnimationClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->Name(), "Swim");
    EXPECT_FLOAT_EQ(clips[1]->Length(), 0.5f);

    std::vector<std::string> events;
    animator->SetEventHandler(
        [&](const AnimationEvent& e) { events.push_back(e.functionName + ":" + e.stringParameter); });
    SceneObject* tail = fish->Find("Tail");
    // No time passes in this step, so the clip stands at 0.25 s after the next one: y is 2 x 0.25
    // = 0.5, and the sprite is still the first.
    engine.Step(0);
    engine.Step(0.25);
    EXPECT_NEAR(tail->GetTransform().LocalPosition().y, 0.5f, 1e-4);
    EXPECT_EQ(tail->GetComponent<SpriteRenderer>()->GetSprite()->Name(), "Fin1");
    // The clip goes from 0.25 s to 0.75 s and so passes 0.5 s once, which changes the sprite and
    // fires the event a single time.
    engine.Step(0.5);
    EXPECT_EQ(tail->GetComponent<SpriteRenderer>()->GetSprite()->Name(), "Fin2");
    EXPECT_EQ(events, (std::vector<std::string>{"OnHalf:half"}));
    animator->SetTrigger("die");
    // This step only takes the transition: "die" is at time 0 when it ends. The next 0.25 s bring
    // it halfway, to a scale of 1 - 0.25 / 0.5 = 0.5.
    engine.Step(0.25);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("die"));
    engine.Step(0.25);
    EXPECT_NEAR(fish->GetTransform().LocalScale().x, 0.5f, 1e-4);
    engine.Step(1);
    // A clip that does not loop holds its last pose; its normalised time goes on past 1.
    EXPECT_NEAR(fish->GetTransform().LocalScale().x, 0.0f, 1e-4);
    // The state has run 0.25 + 1 = 1.25 s of a 0.5 s clip, about 2.5 lengths.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(PackAnim, BadFilesAreRefusedWithTheFileAndJsonPath) {
    // Each case adds a single JSON file, so the error can only be about that file. Clips are
    // checked although no controller uses them. Paths count from 0: /bindings/0/keys/1 is the
    // second key, the one whose time 0 follows 1.
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        std::vector<std::string> mentions;
    } cases[] = {
        {"clip that is no JSON", "Swim.anim.json", "{", {"Animation clip", "Swim.anim.json", "invalid JSON"}},
        {"clip property unknown",
         "Swim.anim.json",
         R"({"bindings": [{"property": "size", "keys": [[0, 1]]}]})",
         {"Swim.anim.json", "/bindings/0/property: unknown property 'size'"}},
        {"clip key out of order",
         "Swim.anim.json",
         R"({"bindings": [{"property": "alpha", "keys": [[1, 1], [0, 1]]}]})",
         {"/bindings/0/keys/1: keys are in time order"}},
        {"clip sprite missing",
         "Swim.anim.json",
         R"({"bindings": [{"property": "sprite", "keys": [{"time": 0, "sprite": "Gill"}]}]})",
         {"Swim.anim.json", "/bindings/0/keys/0/sprite: no sprite 'Gill' in bundle 'creature'"}},
        {"controller clip missing",
         "Fish.controller.json",
         R"({"layers": [{"states": [{"name": "idle", "clip": "Idle"}]}]})",
         {"Animator controller", "Fish.controller.json", "/layers/0/states/0/clip: no animationclip 'Idle'"}},
        {"controller condition parameter missing",
         "Fish.controller.json",
         R"({"layers": [{"states": [{"name": "a"}, {"name": "b"}], "anyStateTransitions": [{"to": "b",
            "conditions": [{"parameter": "run", "mode": "if"}]}]}]})",
         {"/layers/0/anyStateTransitions/0/conditions/0/parameter: no parameter 'run'"}},
        {"controller mode wrong for type",
         "Fish.controller.json",
         R"({"parameters": [{"name": "n", "type": "float"}], "layers": [{"states": [{"name": "a",
            "transitions": [{"to": "a", "conditions": [{"parameter": "n", "mode": "equals"}]}]}]}]})",
         {"/layers/0/states/0/transitions/0/conditions/0/mode: mode 'equals' does not apply to the float"}},
        {"controller default state missing",
         "Fish.controller.json",
         R"({"layers": [{"defaultState": "idle", "states": [{"name": "swim"}]}]})",
         {"/layers/0/defaultState: no state 'idle' in the layer"}},
        {"controller transition target missing",
         "Fish.controller.json",
         R"({"layers": [{"states": [{"name": "swim", "transitions": [{"to": "fly", "hasExitTime": true}]}]}]})",
         {"/layers/0/states/0/transitions/0/to: no state 'fly'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the faulty file of the case before would stay, and its error could be the
        // one reported.
        std::filesystem::remove_all(dir.Path() / "Creature");
        // The bundle does have a sprite, Fin1, so the missing 'Gill' is found by name and not
        // because there are no sprites at all.
        Png("Fin1.png");
        dir.Write(std::string("Creature/") + c.file, c.text);
        const std::string error = ErrorOf();
        // ASSERT ends the whole test when a bad file is accepted, so the cases after it do not
        // run.
        ASSERT_NE(error, "");
        // An error has to fit on one line, even when its cause is a JSON parser's message.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " in " << error;
    }
}

} // namespace
