// The skeleton runtime's script API, driven from Lua against a real engine: what scripts dressing figures and
// playing skeletons by name call.
#include "script/binding/SkeletonApi.h"

#include "BindingTestFixture.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/RectTransform.h"
#include "script/binding/EngineApi.h"

namespace lumbera::script::test {
namespace {

// Slots "hair" and "gun"; skins "hair1", "hair2" and "sword" (attachment names as the slots'); "wave" (1 s,
// the event "hit" at 0.5) and "idle".
const char* kFigure = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 90}],
  "slots": [{"name": "hair", "bone": "root", "attachment": "hair"}, {"name": "gun", "bone": "arm", "attachment": "gun"}],
  "skins": {
    "hair1": {"hair": {"hair": {"sprite": "H1"}}},
    "hair2": {"hair": {"hair": {"sprite": "H2"}}},
    "sword": {"gun": {"gun": {"sprite": "S"}}}
  },
  "events": {"hit": {"int": 3, "string": "bang"}},
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": -90}]}},
             "events": [{"time": 0.5, "name": "hit"}]},
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 0}]}}}
  }
})";

// Puts one figure on two components, a SkeletonAnimation on "Player" and a SkeletonGraphic on
// "Lobby", and hands both to Lua as the globals `world` and `ui`. The tests run Lua that checks
// itself with assert, then look at the engine side from C++.
class SkeletonApiTest : public BindingTest {
protected:
    void SetUp() override {
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterSkeletonComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterSkeletonApi(L);
        });
        std::string error;
        // On a parse failure the message goes into the assertion, which ends SetUp, so the content
        // is moved into the asset only when it exists.
        auto content = ParseSkeletonJson(kFigure, error);
        ASSERT_TRUE(content) << error;
        data = engine.CreateAsset<SkeletonData>("Figure", std::move(*content));
        world = engine.CreateObject("Player")->AddComponent<SkeletonAnimation>();
        world->SetSkeletonData(data);
        SceneObject* lobby = engine.CreateObject("Lobby");
        lobby->AddComponent<RectTransform>();
        ui = lobby->AddComponent<SkeletonGraphic>();
        // Both components get the same asset, which the scripts confirm by comparing their
        // skeletonData.
        ui->SetSkeletonData(data);
        SetGlobal("world", world);
        SetGlobal("ui", ui);
    }
    // Plain pointers to objects the engine made, valid as long as it keeps them.
    SkeletonData* data = nullptr;
    SkeletonAnimation* world = nullptr;
    SkeletonGraphic* ui = nullptr;
};

TEST_F(SkeletonApiTest, ScriptsDressAFigureFromNamedSkins) {
    // The combined skin takes hair from "hair2" and the gun from "sword", so both slots are
    // filled. Switching to "hair1" empties the gun slot, as that skin has nothing for it. An
    // unknown skin name gives a false result and an unknown slot or skin lookup gives nil. The
    // animation list starts with "idle" although the JSON puts "wave" first.
    Run(R"lua(
        local skeleton = world.Skeleton
        local data = skeleton.Data
        local base = Skin.New("character-base")
        base:AddSkin(data:FindSkin("hair2"))
        base:AddSkin(data:FindSkin("sword"))
        assert(data:FindSkin("nope") == nil)
        local combined = Skin.New("character-combined")
        combined:AddSkin(base)
        skeleton:SetSkin(combined)
        skeleton:SetSlotsToSetupPose()
        assert(skeleton.Skin.Name == "character-combined", skeleton.Skin.Name)
        assert(skeleton:FindSlot("hair").Attachment == "hair")
        assert(skeleton:FindSlot("gun").Attachment == "gun")
        assert(skeleton:FindSlot("nope") == nil)
        assert(skeleton:SetSkin("hair1") and not skeleton:SetSkin("nope"))
        assert(skeleton:FindSlot("gun").Attachment == "", "the gun came from the old skin; hair1 has none")
        local names = world.skeletonData.Skins
        assert(#names == 3 and names[1] == "hair1", #names)
        local anims = data.Animations
        assert(#anims == 2 and anims[1].Name == "idle" and anims[1].Duration == 2 and anims[2].Duration == 1)
        assert(world.skeletonData:FindAnimation("wave").Duration == 1)
    )lua");
    const Skin* skin = world->GetSkeleton()->GetSkin();
    ASSERT_NE(skin, nullptr);
    // The last SetSkin call in the script named an unknown skin, so this also shows that a failed
    // change leaves the current skin in place.
    EXPECT_EQ(skin->Name(), "hair1");
}

TEST_F(SkeletonApiTest, ScriptsPlayTracksAndHearTheirEvents) {
    // DefaultMix 0 makes later changes of animation immediate, without a blend. onStart is kept in
    // a global because taking a listener off with `-` needs the same object that was added. Asking
    // for "fly" returns nil and leaves the "wave" entry current on track 0.
    Run(R"lua(
        completes, hits, starts = 0, {}, {}
        local state = world.AnimationState
        state.Data.DefaultMix = 0
        state.Complete = SkeletonAnimationState_OnTrackEntry(function(e) completes = completes + 1 end)
        onStart = SkeletonAnimationState_OnTrackEntry(function(e) starts[#starts + 1] = e.AnimationName end)
        state.Start = onStart + function(e) starts[#starts + 1] = "second " .. e.Animation.Name end
        state.Event = SkeletonAnimationState_OnEvent(function(e, ev) hits[#hits + 1] = ev.Name .. ev.Int .. ev.String end)
        entry = state:SetAnimation(0, "wave", true)
        assert(entry.Loop and entry.TrackTime == 0 and entry.TimeScale == 1 and entry.Alpha == 1)
        assert(state:SetAnimation(0, "fly", true) == nil)
        assert(state:GetCurrent(0) == entry and state:GetCurrent(5) == nil)
        world.timeScale = 2
    )lua");
    // Nine steps of 0.1 at time scale 2 advance the track by 1.8 s. "wave" lasts 1 s and loops, so
    // it completes once, at 1.0, and its event at 0.5 fires twice, at 0.5 and 1.5.
    for (int i = 0; i < 9; ++i) engine.Step(0.1);
    // TrackTime runs on across loops, to 1.8, and is compared with a tolerance because the steps
    // add up in floating point. A queued animation with delay 0 waits for the end of the second
    // pass, hence Delay 2. With onStart removed, starting "idle" adds one entry to `starts`, the
    // third. The queued entry adds none, as it has not begun. Clearing the track empties it, and
    // `ui` plays on a state of its own.
    Run(R"lua(
        assert(math.abs(entry.TrackTime - 1.8) < 1e-4, entry.TrackTime)
        assert(completes == 1, completes)
        assert(#hits == 2 and hits[1] == "hit3bang", hits[1])
        assert(starts[1] == "wave" and starts[2] == "second wave")
        local state = world.AnimationState
        state.Start = state.Start - onStart
        local idle = state:AddAnimation(0, "idle", false, 0)
        assert(idle.Delay == 2, "at the end of the pass in progress, not " .. idle.Delay)
        state:SetAnimation(0, "idle", false)
        assert(#starts == 3 and starts[3] == "second idle", starts[3])
        state:ClearTrack(0)
        assert(state:GetCurrent(0) == nil)
        ui.AnimationState:SetAnimation(0, "idle", true)
        assert(ui.AnimationState:GetCurrent(0).AnimationName == "idle")
        assert(ui.Skeleton ~= nil and ui.skeletonData == world.skeletonData)
    )lua");
    // The message names the component, its object and the animation that was asked for, all from
    // the script's failed "fly" request.
    EXPECT_TRUE(log.Contains("SkeletonAnimation on 'Player': no animation 'fly' in its skeleton data"));
}

} // namespace
} // namespace lumbera::script::test
