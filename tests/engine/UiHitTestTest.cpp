/*
 * Checks which graphic the hit test finds under a point, and what the draw list holds for the same
 * kind of scene. Both start from two overlapping images on a canvas whose units are pixels, and a
 * test then adds groups, masks or further canvases to see how order, blocking, clipping and alpha
 * change. The table test builds a scene of its own for each case and steps the engine once before
 * asking; the other tests ask directly, without a step.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"

#include <functional>

namespace lumbera::test {
namespace {

// Two overlapping images, Back (0..200) then Front (100..300) as later sibling, in a panel; one change per
// case, and the object the hit test finds in the overlap (150, 150), in Back only (50, 50) and in Front
// only (250, 250).
struct HitScene : UiScene {
    // The order of these members matters: they are initialised from top to bottom after the base
    // has made the canvas, the panel has to exist before its children, and Front has to be created
    // after Back to be the later sibling.
    SceneObject* panel = Box("Panel", canvasObject, 0, 0, 720, 1280);
    SceneObject* back = ImageBox("Back", panel, 0, 0, 200, 200);
    SceneObject* front = ImageBox("Front", panel, 100, 100, 200, 200);
};

// The scene is kept apart from the test class so that the table test can also build one for
// itself.
class UiHitTest : public ::testing::Test, public HitScene {};

TEST_F(UiHitTest, OrderGroupsMasksAndTargets) {
    struct Case {
        const char* what;
        std::function<void(HitScene&)> change;
        // Names expected at the three points; an empty string means that no graphic is hit.
        const char *overlap, *backOnly, *frontOnly;
    };
    const Case cases[] = {
        {"the later sibling is on top", [](HitScene&) {}, "Front", "Back", "Front"},
        {"a graphic that takes no hits lets them through",
         [](HitScene& t) { t.front->GetComponent<Image>()->SetRaycastTarget(false); }, "Back", "Back", ""},
        {"a disabled graphic is not there", [](HitScene& t) { t.front->GetComponent<Image>()->SetEnabled(false); },
         "Back", "Back", ""},
        {"an inactive object is not there", [](HitScene& t) { t.front->SetActive(false); }, "Back", "Back", ""},
        {"a group that does not block lets hits through its graphics",
         [](HitScene& t) { t.front->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "Back", "Back", ""},
        {"a group that blocks above one that does not wins nothing back",
         [](HitScene& t) {
             // The setting passes down to both images, so Back lets hits through as well and
             // nothing is found at any of the points.
             t.panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             t.front->AddComponent<CanvasGroup>()->SetBlocksRaycasts(true);
         },
         "", "", ""},
        {"ignoring parent groups blocks again",
         [](HitScene& t) {
             t.panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             // Only Front steps out of the panel's group. Back stays under it, so the point over
             // Back alone finds nothing.
             t.front->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
         },
         "Front", "", "Front"},
        {"a group that is not interactable still covers",
         [](HitScene& t) { t.front->AddComponent<CanvasGroup>()->SetInteractable(false); }, "Front", "Back", "Front"},
        {"a rectangular mask clips its children",
         [](HitScene& t) {
             // Front reaches to 300 but the clip ends at 220, so (150, 150) still hits it and
             // (250, 250) does not. The clip has no graphic of its own, which leaves Back to be
             // found at (50, 50).
             SceneObject* clip = t.Box("Clip", t.panel, 0, 0, 220, 220);
             clip->AddComponent<RectMask>();
             t.front->SetParent(clip, true);
         },
         "Front", "Back", ""},
        {"a mask with its graphic hidden still takes hits and clips",
         [](HitScene& t) {
             // This clip does carry an image and is created after Back, so it covers Back at (50,
             // 50). Front is now its child and lies above it, but is cut off at 220.
             SceneObject* clip = t.ImageBox("Clip", t.panel, 0, 0, 220, 220);
             clip->AddComponent<Mask>()->SetShowMaskGraphic(false);
             t.front->SetParent(clip, true);
         },
         "Front", "Clip", ""},
        {"a raw image takes hits like an image",
         [](HitScene& t) {
             // With the image gone, a hit on Front can only come from the raw image.
             t.engine.DestroyImmediate(t.front->GetComponent<Image>());
             t.front->AddComponent<RawImage>();
         },
         "Front", "Back", "Front"},
        {"a canvas with a higher sorting order is on top whatever the creation order",
         [](HitScene& t) {
             // The cover fills the screen and is made later, which would put it on top at equal
             // orders, as the next case shows. The order of 5 keeps the first canvas above it.
             t.canvas->SetSortingOrder(5);
             SceneObject* other = t.engine.CreateObject("Other");
             other->AddComponent<RectTransform>();
             other->AddComponent<Canvas>();
             t.ImageBox("Cover", other, 0, 0, 720, 1280);
         },
         "Front", "Back", "Front"},
        {"a later canvas of the same order is on top",
         [](HitScene& t) {
             SceneObject* other = t.engine.CreateObject("Other");
             other->AddComponent<RectTransform>();
             other->AddComponent<Canvas>();
             t.ImageBox("Cover", other, 0, 0, 720, 1280);
         },
         "Cover", "Cover", "Cover"},
        {"a nested canvas that overrides sorting sorts on its own",
         [](HitScene& t) {
             auto* nested = t.back->AddComponent<Canvas>();
             nested->SetOverrideSorting(true);
             // Order 1 lifts Back above Front, which stays in the root canvas with order 0, so the
             // overlap changes hands. Outside Back, Front is found as before.
             nested->SetSortingOrder(1);
         },
         "Back", "Back", "Front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes reparent and destroy objects, so each case needs a fresh scene; the one in the
        // fixture is not used here.
        HitScene t;
        c.change(t);
        t.engine.Step(0.02);
        EXPECT_EQ(t.HitName(150, 150), c.overlap);
        EXPECT_EQ(t.HitName(50, 50), c.backOnly);
        EXPECT_EQ(t.HitName(250, 250), c.frontOnly);
    }
}

TEST_F(UiHitTest, NotInteractableGroupsAreReportedWithTheHit) {
    front->AddComponent<CanvasGroup>()->SetInteractable(false);
    // Front is still what the point hits: the group changes only the flag reported with the hit,
    // and Back does not take over.
    EXPECT_FALSE(UiSystem::Of(engine).HitTest({150, 150}).interactable);
    EXPECT_TRUE(UiSystem::Of(engine).HitTest({50, 50}).interactable);
    // The same answer can be had for an object without a point.
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(*front));
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*back));
}

// The draw list: drawing order, group alpha multiplied in, masks' clip rectangles, a hidden mask graphic,
// an image keeping its sprite's aspect.
TEST_F(UiHitTest, DrawListCarriesOrderAlphaAndClip) {
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    front->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    front->GetComponent<Image>()->SetColor({1, 0, 0, 0.8f});
    SceneObject* clip = ImageBox("Clip", panel, 400, 400, 100, 100);
    clip->AddComponent<Mask>()->SetShowMaskGraphic(false);
    // Placed relative to the clip, so it lies at 450 to 550 on the screen and sticks out of the
    // clip, which ends at 500.
    ImageBox("Clipped", clip, 50, 50, 100, 100);
    auto* texture = engine.CreateAsset<Texture>("t", 40, 20);
    auto* sprite = engine.CreateAsset<Sprite>("s", Ref<Texture>(texture), Rect{0, 0, 40, 20});
    back->GetComponent<Image>()->SetSprite(sprite);
    back->GetComponent<Image>()->SetPreserveAspect(true);

    const auto& items = UiSystem::Of(engine).BuildDrawList().Items();
    // Back, Front, Clip and Clipped: the hidden mask graphic keeps its entry. The assertion stops
    // the test before the entries are indexed.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].graphic->GetSceneObject().Name(), "Back");
    EXPECT_EQ(items[1].graphic->GetSceneObject().Name(), "Front");
    EXPECT_EQ(items[3].order, 3);
    EXPECT_NEAR(items[0].color.a, 0.5f, 1e-6);
    // Front's own 0.8 is multiplied by both groups above it: 0.8 * 0.5 * 0.5 = 0.2. Back has only
    // the panel's 0.5.
    EXPECT_NEAR(items[1].color.a, 0.8f * 0.25f, 1e-6);
    EXPECT_EQ(items[0].sprite, sprite);
    EXPECT_EQ(items[0].texture, texture);
    // 200 x 200 showing a 2:1 sprite: 200 x 100, centred.
    EXPECT_EQ(items[0].screenRect, (Rect{0, 50, 200, 100}));
    EXPECT_FALSE(items[0].clip);
    // The mask's graphic is marked as not visible but still listed, with the rectangle that it
    // gives its child as its own clip.
    EXPECT_FALSE(items[2].visible);
    EXPECT_EQ(items[2].clip, (Rect{400, 400, 100, 100}));
    EXPECT_EQ(items[3].clip, (Rect{400, 400, 100, 100}));
    // The rectangle is not cut to the clip; both are handed on side by side.
    EXPECT_EQ(items[3].screenRect, (Rect{450, 450, 100, 100}));
}

// A nested canvas that sorts on its own draws after its parent canvas, faded once by the groups above it.
TEST_F(UiHitTest, ANestedSortingCanvasTakesTheGroupsAboveItOnce) {
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* nested = back->AddComponent<Canvas>();
    // Back would come first as the earlier sibling; sorting on its own moves it behind the parent
    // canvas's only graphic, Front.
    nested->SetOverrideSorting(true);
    back->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    const auto& items = UiSystem::Of(engine).BuildDrawList().Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].graphic->GetSceneObject().Name(), "Back");
    // The panel's 0.5 reaches through the nested canvas and meets Back's own 0.5, which gives
    // 0.25. Counting the panel once for each canvas would give 0.125.
    EXPECT_NEAR(items[1].color.a, 0.25f, 1e-6);
    EXPECT_NEAR(items[0].color.a, 0.5f, 1e-6);
}

} // namespace
} // namespace lumbera::test
