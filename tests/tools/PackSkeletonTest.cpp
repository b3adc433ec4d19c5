// Skeleton files through `lumbera pack`'s assembler: bad ones refused with one line naming the file and the
// JSON path, good ones packed and loaded by a template's world skeleton from the written bundle.
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/ObjectTemplate.h"
#include "tools/AssemblyFixture.h"

using namespace lumbera;
using namespace lumbera::test;

namespace {

// A content folder with the bundle "Chars" (the image Atlas.png, 4 x 2, and the files a case adds).
class PackSkeletonTest : public AssemblyFixture {
protected:
    // Encodes the atlas once per test: 4 x 2 opaque white pixels of four bytes each, so 32 bytes
    // of 0xff. The colours do not matter, since the tests tell sprites apart by name.
    PackSkeletonTest() {
        auto encoded = codec.EncodePng({4, 2, std::vector<uint8_t>(4 * 2 * 4, 0xff)});
        atlas.assign(encoded.bytes.begin(), encoded.bytes.end());
    }
    AssembledBundle Assemble() { return AssembleBundle("chars"); }
    // Starts the folder afresh with the atlas, its two sprites and the given skeleton. Everything
    // else in Chars is deleted, so a test that needs more files, such as a template, writes them
    // after this call. Red is the left half of the image and Green the right half, each 2 x 2.
    void Content(const std::string& skeleton) {
        std::filesystem::remove_all(dir.Path() / "Chars");
        dir.Write("Chars/Atlas.png", atlas);
        dir.Write("Chars/Atlas.sprites.json",
                  R"({"sprites": [{"name": "Red", "rect": [0, 0, 2, 2]}, {"name": "Green", "rect": [2, 0, 2, 2]}]})");
        dir.Write("Chars/Hero.skeleton.json", skeleton);
    }

    // The encoded PNG's bytes, kept in a string because that is what is handed to the folder's
    // Write.
    std::string atlas;
};

// Breaks one thing per case and looks for the JSON path together with the reason, so that an error
// found at the wrong place fails as well.
TEST_F(PackSkeletonTest, BadSkeletonFilesAreRefusedNamingTheFileAndWhere) {
    // Members without the enclosing braces, so that a case can join them with its own faulty
    // member into one object. The valid part stays the same and the fault is what the case adds.
    const std::string bones = R"("bones": [{"name": "root"}, {"name": "arm", "parent": "root"}])";
    const std::string slot = R"("slots": [{"name": "s", "bone": "arm", "attachment": "a"}])";
    // Paths count array items from 0. Parents must be listed first: with root, hand, arm, the hand
    // at /bones/1 names an arm that comes later and is refused just like a parent that does not
    // exist. Keys at times 1 and 0.5 are reported at the second key, rotate/1. Several timelines
    // are left empty, as the unknown bone, slot or kind must be reported even when there are no
    // keys.
    struct Case {
        const char* what;
        std::string json;
        std::string where;
    } cases[] = {
        {"not JSON", "{", "invalid JSON"},
        {"no bones", R"({"bones": []})", "/bones: a skeleton needs at least one bone"},
        {"unknown parent", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "hip"}]})",
         "/bones/1/parent: no bone 'hip' before this one"},
        {"bone before its parent",
         R"({"bones": [{"name": "root"}, {"name": "hand", "parent": "arm"}, {"name": "arm", "parent": "root"}]})",
         "/bones/1/parent: no bone 'arm' before this one"},
        {"second root", R"({"bones": [{"name": "root"}, {"name": "arm"}]})",
         "/bones/1: only the first bone (the root) has no parent"},
        {"slot on an unknown bone", "{" + bones + R"(, "slots": [{"name": "s", "bone": "leg"}]})",
         "/slots/0/bone: no bone 'leg' in the skeleton"},
        {"slot colour of three numbers",
         "{" + bones + R"(, "slots": [{"name": "s", "bone": "arm", "color": [1, 1, 1]}]})",
         "/slots/0/color: expected an array of 4 numbers"},
        {"skin for an unknown slot",
         "{" + bones + "," + slot + R"(, "skins": {"default": {"t": {"a": {"sprite": "Red"}}}}})",
         "/skins/default/t: no slot 't' in the skeleton"},
        {"unknown sprite", "{" + bones + "," + slot + R"(, "skins": {"default": {"s": {"a": {"sprite": "Blue"}}}}})",
         "/skins/default/s/a/sprite: no sprite 'Blue' in bundle 'chars'"},
        {"sprite of an unknown bundle",
         "{" + bones + "," + slot +
             R"(, "skins": {"x": {"s": {"a": {"sprite": {"asset": "Red", "bundle": "ui/none"}}}}}})",
         "/skins/x/s/a/sprite: no bundle 'ui/none' in the content"},
        {"timeline for an unknown bone",
         "{" + bones + R"(, "animations": {"walk": {"bones": {"leg": {"rotate": []}}}}})",
         "/animations/walk/bones/leg: no bone 'leg' in the skeleton"},
        {"timeline for an unknown slot", "{" + bones + R"(, "animations": {"walk": {"slots": {"s": {"color": []}}}}})",
         "/animations/walk/slots/s: no slot 's' in the skeleton"},
        {"keys out of time order",
         "{" + bones +
             R"(, "animations": {"walk": {"bones": {"arm": {"rotate": [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 9}]}}}}})",
         "/animations/walk/bones/arm/rotate/1/time: keys are not in time order"},
        {"unknown curve",
         "{" + bones +
             R"(, "animations": {"walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0, "curve": "smooth"}]}}}}})",
         "/animations/walk/bones/arm/rotate/0/curve: expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]"},
        {"unknown timeline kind", "{" + bones + R"(, "animations": {"walk": {"bones": {"arm": {"shear": []}}}}})",
         "/animations/walk/bones/arm/shear: expected \"rotate\", \"translate\" or \"scale\""},
        {"draw order missing a slot",
         "{" + bones + "," + slot + R"(, "animations": {"walk": {"drawOrder": [{"time": 0, "order": []}]}}})",
         "/animations/walk/drawOrder/0/order: lists 0 slots; the skeleton has 1"},
        {"unknown event", "{" + bones + R"(, "animations": {"walk": {"events": [{"time": 0, "name": "hit"}]}}})",
         "/animations/walk/events/0/name: no event 'hit' in the skeleton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole folder, so the skeleton of the previous case is gone before this one
        // is assembled.
        Content(c.json);
        const std::string error = AssemblyErrorOf("chars");
        // The kind of file, its name, the place and the reason are searched for separately, which
        // leaves the folder's path and the words between them open.
        EXPECT_NE(error.find("Skeleton '"), std::string::npos) << error;
        EXPECT_NE(error.find("Hero.skeleton.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Takes one skeleton all the way: assembled, written, opened as a bundle, instantiated through a
// template and stepped. Both skins give slot "s" an attachment called "a", so its sprite tells
// which skin is in use: Red for default, Green for gold.
TEST_F(PackSkeletonTest, APackedSkeletonPlaysInATemplatesWorldSkeleton) {
    Content(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 90, "length": 1}],
      "slots": [{"name": "s", "bone": "arm", "attachment": "a"}],
      "skins": {"default": {"s": {"a": {"sprite": "Red"}}}, "gold": {"s": {"a": {"sprite": "Green"}}}},
      "animations": {"wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": -90}]}}}}})");
    // Written after Content, which would delete it. The template and the skeleton are both called
    // Hero; the type asked for or the field that refers to them tells them apart.
    dir.Write("Chars/Hero.template.json", R"({"name": "Hero", "components": [{"type": "SkeletonAnimation",
      "fields": {"skeletonData": {"asset": "Hero"}, "initialSkinName": "gold", "animationName": "wave",
                 "loop": true, "timeScale": 0.5}}]})");
    AssembledBundle assembled = Assemble();
    std::string error;
    const auto path = dir.Path() / "out/chars";
    ASSERT_TRUE(assembled.writer.Write(path, error)) << error;

    // Wired before the bundle is opened, as the skeleton's sprites are cut from a PNG packed with
    // it.
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    ResourceBundle* bundle = ResourceBundle::Open(engine, path.string(), "chars");
    ASSERT_NE(bundle, nullptr);
    auto* tpl = bundle->LoadAsset<ObjectTemplate>("Hero");
    ASSERT_NE(tpl, nullptr);
    SceneObject* hero = tpl->Instantiate();
    ASSERT_NE(hero, nullptr);
    auto* skeleton = hero->GetComponent<SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->GetSkeletonData(), nullptr);
    // The name comes from the file, Hero.skeleton.json, as the JSON itself has none.
    EXPECT_EQ(skeleton->GetSkeletonData()->Name(), "Hero");
    ASSERT_NE(skeleton->GetSkeleton(), nullptr);
    const SkeletonSlot* slot = skeleton->GetSkeleton()->FindSlot("s");
    // The attachment is checked before its sprite is read, since a slot may have none.
    ASSERT_NE(slot->attachment, nullptr);
    EXPECT_EQ(slot->attachment->sprite->Name(), "Green") << "the initial skin's";
    // One second at time scale 0.5 brings the animation to 0.5 s. The keys go from 0 to -90
    // degrees over one second, so the angle there is -45. It is added to the arm's own rotation of
    // 90, which gives 45. A timeline that replaced the rotation would give -45, and an ignored
    // time scale would give 0.
    engine.Step(1.0);
    EXPECT_NEAR(skeleton->GetSkeleton()->FindBone("arm")->rotation, 45, 1e-4) << "half way at time scale 0.5";
}

} // namespace
