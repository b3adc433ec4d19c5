// Figure skins, the skeleton player and the one-shot player over real skeleton files and templates.
#include "FigureFixture.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/scene/SceneObject.h"
#include "scene/SpineAnimPlayer.h"
#include "scene/SpineSkinControll.h"
#include "scene/spineAutoPlay.h"

#include <gtest/gtest.h>

namespace lumbera {
namespace {

// A hero and an effect are spawned from JSON templates, and their figure components are driven
// both directly and from Lua. SetUp registers the templates before booting, then keeps the hero's
// skin controller and skeleton for the tests. A skin test registers names in lists, picks entries
// by index and calls updateSkins, which builds the combined skin; the result is read from the
// skeleton's slots. Cloaks work differently, by switching the hero's child objects on and off.
const char* kHero = R"({ "name": "Hero", "components": [ { "type": "Transform" },
    { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Figure" }, "animationName": "idle" } },
    { "type": "SpineSkinControll" }, { "type": "SpineAnimPlayer" } ],
  "children": [ { "name": "Cloak1", "components": [ { "type": "Transform" } ] },
                { "name": "Cloak2", "components": [ { "type": "Transform" } ] },
                { "name": "Cloak3", "components": [ { "type": "Transform" } ] } ] })";

// It names no animation of its own, so the track found playing in the test is not chosen by the
// template.
const char* kEffect = R"({ "name": "Effect", "components": [ { "type": "Transform" },
    { "type": "SkeletonAnimation", "fields": { "skeletonData": { "asset": "Dragon" }, "initialSkinName": "red" } },
    { "type": "spineAutoPlay" } ] })";

class SpineFigureTest : public test::FigureFixture {
protected:
    void SetUp() override {
        Template("Hero", kHero);
        Template("Effect", kEffect);
        Boot();
        hero = Spawn("Hero");
        ASSERT_NE(hero, nullptr);
        skins = hero->GetComponent<SpineSkinControll>();
        skeleton = hero->GetComponent<SkeletonAnimation>();
        ASSERT_NE(skins, nullptr);
        // Scripts dress it through these.
        hero->SetName("TheHero");
        // The lookup uses the new name, so the renaming has to come first. Both variables are
        // globals, which lets later script chunks use them.
        Lua(R"lua(
            hero = SceneObject.Find('TheHero')
            skins = hero:GetComponent('SpineSkinControll')
        )lua");
    }
    // The sprite the slot shows, "" for none.
    std::string Shown(const char* slot) {
        // A slot that does not exist also reads as "", so a misspelt slot name looks the same as
        // an empty slot.
        const SkeletonSlot* s = skeleton->GetSkeleton()->FindSlot(slot);
        return s && s->attachment ? s->attachment->spriteName : "";
    }

    SceneObject* hero = nullptr;
    SpineSkinControll* skins = nullptr;
    SkeletonAnimation* skeleton = nullptr;
};

TEST_F(SpineFigureTest, UpdateSkinsCombinesTheChosenHairAndWeapon) {
    EXPECT_EQ(skins->skeletonAnimation.Get(), skeleton) << "taken when created";
    skins->addManHairSkins("hair1");
    skins->addManHairSkins("hair2");
    skins->addWeaponSkins("weapon1");
    // Indices count from 1: 2 picks hair2, which shows Green.
    skins->setHairIndex(2);
    skins->setWeaponIndex(1);
    EXPECT_EQ(Shown("hair"), "") << "nothing is rebuilt before updateSkins";
    skins->updateSkins();
    const Skin* worn = skeleton->GetSkeleton()->GetSkin();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->Name(), "character-combined");
    // The worn skin holds just the hair and the weapon. The body is not among its entries and is
    // found through the default skin.
    ASSERT_EQ(worn->Entries().size(), 2u);
    EXPECT_EQ(Shown("hair"), "Green") << "the second hair";
    EXPECT_EQ(Shown("weapon"), "Blue");
    EXPECT_EQ(Shown("body"), "White") << "the default skin still counts";
    ASSERT_TRUE(skins->characterSkin);
    EXPECT_EQ(skins->characterSkin->Name(), "character-base");

    // The same from a script, with the female list and the second weapon.
    Lua(R"lua(
        skins:addManHairSkins('hair1')
        skins:addWomanHairSkins('hair3')
        skins:addWeaponSkins('weapon1')
        skins:addWeaponSkins('weapon2')
        skins:setActorSex(2)
        skins:setHairIndex(1)
        skins:setWeaponIndex(2)
        skins:updateSkins()
        local slot = hero:GetComponent('SkeletonAnimation').Skeleton:FindSlot('weapon')
        weaponShown = slot.Attachment
        sameSkeleton = skins.skeletonAnimation == hero:GetComponent('SkeletonAnimation')
    )lua");
    // The script's Attachment is the attachment's name, whereas Shown returns the name of its
    // sprite.
    EXPECT_EQ(Global("weaponShown"), "weapon");
    EXPECT_EQ(Global("sameSkeleton"), "true");
}

TEST_F(SpineFigureTest, ABadIndexIsLoggedAndThePreviousSkinIsPutOnAgain) {
    struct Case {
        const char* what;
        // Sex 0 uses the male hair list and 2 the female one.
        int sex, hair, weapon;
        // The number in the logged line is the rejected index minus one: hair 1 gives 0, weapon 3
        // gives 2 and hair 0 gives -1.
        const char* line;
    };
    skins->addManHairSkins("hair1");
    skins->addManHairSkins("hair2");
    skins->addWeaponSkins("weapon1");
    skins->addWeaponSkins("weapon2");
    skins->setHairIndex(1);
    skins->setWeaponIndex(1);
    // A valid build comes first, so that there is a previous skin to fall back to.
    skins->updateSkins();
    ASSERT_EQ(Shown("hair"), "Red");
    const Case cases[] = {
        {"an empty female list", 2, 1, 1, "头发索引错误0"},
        {"a weapon past the two", 0, 1, 3, "头发索引错误2"},
        {"hair 0 of the male list", 0, 0, 1, "头发索引错误-1"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a line logged by an earlier one cannot satisfy the check.
        log.Clear();
        skins->setActorSex(c.sex);
        skins->setHairIndex(c.hair);
        skins->setWeaponIndex(c.weapon);
        // Emptying the slot first makes the check below meaningful: Red can return only if the
        // failed update puts the old skin on again.
        skeleton->GetSkeleton()->SetAttachment("hair", "");
        skins->updateSkins();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.line)) << c.what;
        EXPECT_EQ(Shown("hair"), "Red") << c.what << ": the previous character skin again, slots reset";
    }
}

TEST_F(SpineFigureTest, NothingToApplyAndUnknownNamesAreWarnings) {
    // With both lists empty even the starting index is out of range, and no earlier skin exists to
    // put back.
    skins->updateSkins();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "头发索引错误0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SpineSkinControll on 'TheHero': no character skin built yet"));
    EXPECT_EQ(skeleton->GetSkeleton()->GetSkin(), nullptr) << "the skeleton keeps what it wore";

    // A registered name the data lacks adds nothing, with one warning however often it is built.
    skins->addManHairSkins("mohawk");
    // No index is set in this test, so the first entry of each list is taken.
    skins->addWeaponSkins("weapon2");
    log.Clear();
    skins->updateSkins();
    skins->updateSkins();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no skin 'mohawk' in its skeleton data"));
    EXPECT_EQ(Shown("hair"), "");
    // The unknown hair does not stop the build; the weapon is still put on.
    EXPECT_EQ(Shown("weapon"), "White");
}

TEST_F(SpineFigureTest, OneCloakChildIsShownAtATime) {
    // One digit per child in child order, so "010" means that just the second cloak is active.
    auto shown = [&] {
        std::string s;
        for (size_t i = 0; i < hero->ChildCount(); ++i) s += hero->Child(i)->ActiveSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "000") << "none at creation";
    ASSERT_EQ(skins->pifeng.size(), 3u);
    Lua("skins:setCloakIndex(2)");
    EXPECT_EQ(shown(), "010");
    Lua("skins:setCloakIndex(3)");
    EXPECT_EQ(shown(), "001");
    // The stored index counts from 0, so cloak 3 is kept as 2.
    EXPECT_EQ(skins->activeCloakIndex, 2);
    // These are the values just outside the valid range of 1 to 3. A rejected index leaves the
    // current cloak showing.
    for (int bad : {0, 4}) {
        log.Clear();
        skins->setCloakIndex(bad);
        EXPECT_EQ(shown(), "001") << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "no cloak " + std::to_string(bad) + " among its 3 children"));
    }
}

TEST_F(SpineFigureTest, ThePlayerSetsTheTrackOfTheSkeletonsItHas) {
    // The arguments are track, animation name and loop. Track 1 is used so that the idle animation
    // on track 0 can be seen to go on.
    Lua("hero:GetComponent('SpineAnimPlayer'):SetAnimation(1, 'attack', false)");
    SkeletonTrackEntry* entry = skeleton->AnimationState()->GetCurrent(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), "attack");
    EXPECT_FALSE(entry->loop);
    EXPECT_EQ(Playing(skeleton), "idle") << "track 0 untouched";

    // Without any skeleton it does nothing.
    SceneObject* bare = engine.CreateObject("Bare");
    // There is no state to read back here; the test only needs the call to return.
    bare->AddComponent<SpineAnimPlayer>()->SetAnimation(0, "attack", true);
}

TEST_F(SpineFigureTest, TheOneShotReplaysFromItsStartOnEveryEnable) {
    SceneObject* effect = Spawn("Effect");
    auto* s = effect->GetComponent<SkeletonAnimation>();
    EXPECT_EQ(Playing(s), "animation");
    EXPECT_FALSE(s->AnimationState()->GetCurrent(0)->loop);
    // Ten steps make one second, enough for the animation to reach its end without looping.
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    EXPECT_TRUE(s->AnimationState()->GetCurrent(0)->IsComplete());
    effect->SetActive(false);
    effect->SetActive(true);
    // Fetched again rather than kept from before, since the replay may put a new entry on the
    // track.
    SkeletonTrackEntry* again = s->AnimationState()->GetCurrent(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->AnimationName(), "animation");
    // The finished run had moved the time well past 0, so 0 proves a restart and not a resumed
    // track.
    EXPECT_EQ(again->trackTime, 0.0f);
}

} // namespace
} // namespace lumbera
