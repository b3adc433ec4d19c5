// Skeleton data read from real files in a real bundle, posed by its animations at given times, with the
// expected places worked out by hand.
#include "SkeletonFixture.h"
#include "engine/anim/SkeletonAnimationApply.h"
#include "engine/assets/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumbera;

namespace {

// A chain: "upper" stands up from the root (rotation 90, length 2); "lower" hangs at its end turned back to
// the world's x axis (rotation -90, length 1); "hand" continues it (length 0.5, scaled 2 along x by the
// animation). In the setup pose lower starts at (0, 2), its tip is (1, 2) and the hand's tip (1.5, 2).
//
// "bend": lower's rotation keys 0 (linear) at 0, 90 (stepped) at 1, 0 (bezier [0, 0, 0, 1]) at 2, 90 at 3;
// upper moves along x from 0 at 0 to 1 at 2 (linear); hand's scale is (2, 1) throughout.
const char* kChain = R"({
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "rotation": 90, "length": 2},
    {"name": "lower", "parent": "upper", "x": 2, "rotation": -90, "length": 1},
    {"name": "hand", "parent": "lower", "x": 1, "length": 0.5}
  ],
  "animations": {
    "bend": {
      "bones": {
        "lower": {"rotate": [
          {"time": 0, "angle": 0},
          {"time": 1, "angle": 90, "curve": "stepped"},
          {"time": 2, "angle": 0, "curve": [0, 0, 0, 1]},
          {"time": 3, "angle": 90}]},
        "upper": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 1, "y": 0}]},
        "hand": {"scale": [{"time": 0, "x": 2, "y": 1}]}
      }
    }
  }
})";

struct Tips {
    glm::vec2 lower, hand;
};

class SkeletonPoseTest : public test::SkeletonFixture {
protected:
    Tips PoseAt(const SkeletonData& data, float time) {
        Skeleton skeleton(engine, data.Shared());
        ApplySkeletonAnimation(*data.FindAnimation("bend"), skeleton, time, 1.0f);
        skeleton.UpdateWorldTransform();
        return {skeleton.FindBone("lower")->Tip(), skeleton.FindBone("hand")->Tip()};
    }
};

void ExpectNear(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

TEST_F(SkeletonPoseTest, SetupPoseChainsParentTransforms) {
    SkeletonData* data = Load(kChain);
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(engine, data->Shared());
    ExpectNear(skeleton.FindBone("upper")->Tip(), {0, 2}, "upper tip");
    ExpectNear(skeleton.FindBone("lower")->Tip(), {1, 2}, "lower tip");
    ExpectNear(skeleton.FindBone("hand")->Tip(), {1.5f, 2}, "hand tip (no animation: unscaled)");
    EXPECT_NEAR(data->FindAnimation("bend")->duration, 3.0f, 1e-6) << "the last key";
}

TEST_F(SkeletonPoseTest, AnimatedPosesAtKeysAndBetweenThem) {
    SkeletonData* data = Load(kChain);
    ASSERT_NE(data, nullptr);
    // The lower bone's world angle is its key angle (90 - 90 + key); it starts at (upper's x, 2). The hand is
    // 1 further along it and reaches 0.5 x 2 beyond that.
    auto tips = [](float angleDegrees, float upperX) {
        const float a = angleDegrees * float(M_PI) / 180.0f;
        const glm::vec2 start(upperX, 2), dir(std::cos(a), std::sin(a));
        return Tips{start + dir, start + 2.0f * dir};
    };
    // Between 2 and 3 the bezier's x is s^3 (both control x 0), its y 3(1-s)s^2 + s^3 (control y 0 and 1):
    // halfway in time s = cbrt(0.5) = 0.7937 and the eased fraction 0.8899, so 80.09 degrees.
    const float s = std::cbrt(0.5f);
    const float bezierHalf = 3 * (1 - s) * s * s + s * s * s;
    struct Case {
        const char* what;
        float time;
        Tips want;
    } cases[] = {
        {"at 0", 0.0f, tips(0, 0)},
        {"linear halfway", 0.5f, tips(45, 0.25f)},
        {"at the key 1", 1.0f, tips(90, 0.5f)},
        {"stepped: held until the next key", 1.5f, tips(90, 0.75f)},
        {"at the key 2", 2.0f, tips(0, 1)},
        {"bezier halfway", 2.5f, tips(90 * bezierHalf, 1)},
        {"after the last key: held", 4.0f, tips(90, 1)},
    };
    EXPECT_NEAR(90 * bezierHalf, 80.089f, 1e-2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tips got = PoseAt(*data, c.time);
        ExpectNear(got.lower, c.want.lower, "lower tip");
        ExpectNear(got.hand, c.want.hand, "hand tip");
    }
}

// Two slots: "a" on the root showing "red", "b" drawn over it showing "green". "flash" fades a from white to
// black over 2 s, switches b to nothing at 1 and to "red2" at 2, and draws b under a from 1.
const char* kSlots = R"({
  "bones": [{"name": "root"}],
  "slots": [
    {"name": "a", "bone": "root", "attachment": "red"},
    {"name": "b", "bone": "root", "color": [1, 1, 1, 0.5], "attachment": "green"}
  ],
  "skins": {"default": {
    "a": {"red": {"sprite": "Red", "width": 2, "height": 2}},
    "b": {"green": {"sprite": "Green"}, "red2": {"sprite": {"asset": "Red"}}}
  }},
  "animations": {"flash": {
    "slots": {
      "a": {"color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 2, "color": [0, 0, 0, 1]}]},
      "b": {"attachment": [{"time": 0, "name": "green"}, {"time": 1, "name": null}, {"time": 2, "name": "red2"}]}
    },
    "drawOrder": [{"time": 0}, {"time": 1, "order": ["b", "a"]}]
  }}
})";

TEST_F(SkeletonPoseTest, SlotColourAttachmentAndDrawOrderTimelines) {
    SkeletonData* data = Load(kSlots);
    ASSERT_NE(data, nullptr);
    Rig rig = MakeRig(*data);
    EXPECT_EQ(rig.skeleton->FindSlot("b")->color, glm::vec4(1, 1, 1, 0.5f)) << "setup colour";
    ASSERT_NE(rig.state->SetAnimation(0, "flash", false), nullptr);
    struct Case {
        float step;
        float grey;
        const char* attachment; // of b; null: none
        std::vector<int> order;
    } cases[] = {
        {0.0f, 1.0f, "green", {0, 1}},  {0.5f, 0.75f, "green", {0, 1}}, {0.5f, 0.5f, nullptr, {1, 0}}, // at 1
        {0.5f, 0.25f, nullptr, {1, 0}}, {0.5f, 0.0f, "red2", {1, 0}},                                  // at 2
    };
    float t = 0;
    for (const Case& c : cases) {
        t += c.step;
        SCOPED_TRACE("at " + std::to_string(t));
        rig.Step(c.step);
        const SkeletonSlot& a = *rig.skeleton->FindSlot("a");
        EXPECT_NEAR(a.color.r, c.grey, 1e-5);
        EXPECT_NEAR(a.color.a, 1.0f, 1e-6);
        const SkeletonRegionAttachment* b = rig.skeleton->FindSlot("b")->attachment;
        if (c.attachment) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->name, c.attachment);
        } else {
            EXPECT_EQ(b, nullptr);
        }
        EXPECT_EQ(rig.skeleton->DrawOrder(), c.order);
    }
    ASSERT_NE(rig.skeleton->FindSlot("a")->attachment, nullptr);
    EXPECT_EQ(rig.skeleton->FindSlot("a")->attachment->sprite->Name(), "Red") << "sprites found in the bundle";
}

// Skins over one slot "hat" (setup attachment "hat") and one slot "gun" (setup "gun").
const char* kSkins = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "hat", "bone": "root", "attachment": "hat"}, {"name": "gun", "bone": "root", "attachment": "gun"}],
  "skins": {
    "default": {"hat": {"hat": {"sprite": "Red", "width": 1}}, "gun": {"gun": {"sprite": "Red", "width": 1}}},
    "hair1": {"hat": {"hat": {"sprite": "Green", "width": 2}}},
    "hair2": {"hat": {"hat": {"sprite": "Red", "width": 3}}, "gun": {"gun": {"sprite": "Green", "width": 3}}},
    "sword": {"gun": {"gun": {"sprite": "Green", "width": 4}}}
  }
})";

float WidthOf(const Skeleton& s, std::string_view slot) {
    const SkeletonRegionAttachment* a = const_cast<Skeleton&>(s).FindSlot(slot)->attachment;
    return a ? a->width : 0.0f;
}

TEST_F(SkeletonPoseTest, AddSkinCombinesLaterEntriesWinning) {
    SkeletonData* data = Load(kSkins);
    ASSERT_NE(data, nullptr);
    struct Case {
        std::vector<const char*> skins;
        float hat, gun;
    } cases[] = {
        {{"hair1", "sword"}, 2, 4}, {{"hair2", "sword"}, 3, 4},
        {{"sword", "hair2"}, 3, 3}, {{"hair1", "hair2"}, 3, 3},
        {{"hair2", "hair1"}, 2, 3}, {{"hair1", "missing"}, 2, 1}, // the gun falls back to the default skin
    };
    for (const Case& c : cases) {
        Skin combined("character-base");
        std::string what;
        for (const char* name : c.skins) {
            what += std::string(name) + " ";
            if (const Skin* s = data->FindSkin(name)) combined.AddSkin(*s);
        }
        SCOPED_TRACE(what);
        Skin outer("character-combined");
        outer.AddSkin(combined);
        Skeleton skeleton(engine, data->Shared());
        skeleton.SetSkin(&outer);
        skeleton.SetSlotsToSetupPose();
        EXPECT_EQ(WidthOf(skeleton, "hat"), c.hat);
        EXPECT_EQ(WidthOf(skeleton, "gun"), c.gun);
        EXPECT_EQ(skeleton.GetSkin()->Name(), "character-combined");
    }
}

TEST_F(SkeletonPoseTest, SetSkinSwapsWhatCameFromTheOldSkin) {
    SkeletonData* data = Load(kSkins);
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(engine, data->Shared());
    EXPECT_EQ(WidthOf(skeleton, "hat"), 1) << "no skin: the default skin's";
    ASSERT_TRUE(skeleton.SetSkin("hair1"));
    EXPECT_EQ(WidthOf(skeleton, "hat"), 2) << "the first skin's setup attachment";
    EXPECT_EQ(WidthOf(skeleton, "gun"), 1) << "hair1 has no gun: the default's stays";
    ASSERT_TRUE(skeleton.SetSkin("hair2"));
    EXPECT_EQ(WidthOf(skeleton, "hat"), 3) << "came from hair1: replaced by hair2's";
    EXPECT_EQ(WidthOf(skeleton, "gun"), 1) << "came from the default skin: kept until the slots are reset";
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(WidthOf(skeleton, "gun"), 3);
    skeleton.FindSlot("hat")->attachment = nullptr;
    ASSERT_TRUE(skeleton.SetSkin("sword"));
    EXPECT_EQ(WidthOf(skeleton, "hat"), 1) << "an empty slot takes its setup attachment (sword has none: default)";
    EXPECT_EQ(WidthOf(skeleton, "gun"), 4);
    EXPECT_FALSE(skeleton.SetSkin("nope"));
    EXPECT_EQ(skeleton.GetSkin()->Name(), "sword");
}

} // namespace
