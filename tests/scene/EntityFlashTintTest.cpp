// The hit tint and the freeze switch on a creature's renderers, on the manual clock.
#include "CreatureFixture.h"

#include "core/GameTimerTask.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenService.h"
#include "scene/EntityFlash.h"

#include <optional>
#include <string>

using namespace lumbera;

namespace entity_flash_tint_test {

constexpr double kStep = 0.05;
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kHit{1, 0.58f, 0.58f, 1};

// A creature whose root and "Body" child draw, with a drawing "Hidden" child that is inactive when the flash is
// made; the frame timer service lives on its own object.
class EntityFlashTintTest : public test::CreatureFixture {
protected:
    EntityFlashTintTest() {
        engine.CreateObject("Timers")->AddComponent<GameTimerTask>();
        fish = engine.CreateObject("Fish");
        root = fish->AddComponent<MeshRenderer>();
        body = engine.CreateObject("Body", fish)->AddComponent<MeshRenderer>();
        SceneObject* hidden = engine.CreateObject("Hidden", fish);
        hiddenRenderer = hidden->AddComponent<MeshRenderer>();
        hidden->SetActive(false);
        flash = fish->AddComponent<EntityFlash>();
    }

    static std::optional<glm::vec4> Tint(const Renderer* r) { return r->PropertyBlock().FindColor("_Tex_Color"); }
    static std::optional<float> Power(const Renderer* r) { return r->PropertyBlock().FindFloat("_Bing_power"); }
    void Run(double seconds) {
        for (int i = 0, n = int(seconds / kStep + 0.5); i < n; ++i) engine.Step(kStep);
    }
    void ExpectTint(const glm::vec4& want, const std::string& when) {
        for (const Renderer* r : {root, body}) {
            const std::optional<glm::vec4> got = Tint(r);
            ASSERT_TRUE(got) << when;
            EXPECT_NEAR(got->r, want.r, 1e-4) << when;
            EXPECT_NEAR(got->g, want.g, 1e-4) << when;
            EXPECT_NEAR(got->b, want.b, 1e-4) << when;
            EXPECT_NEAR(got->a, want.a, 1e-4) << when;
        }
    }
    // The fade from the hit colour at `u` of its length, along the tween service's default curve (out-quad).
    static glm::vec4 Fading(float u) { return kHit + (kWhite - kHit) * (u * (2 - u)); }

    SceneObject* fish = nullptr;
    MeshRenderer* root = nullptr;
    MeshRenderer* body = nullptr;
    MeshRenderer* hiddenRenderer = nullptr;
    EntityFlash* flash = nullptr;
};

TEST_F(EntityFlashTintTest, AHitHoldsHalfASecondThenFadesBackOverHalfASecond) {
    ASSERT_TRUE(flash->skinnedMesh);
    EXPECT_EQ(flash->skinnedMesh->size(), 2u) << "the inactive child's renderer is not collected";
    Run(0.1); // hits come while frames run
    flash->OnFlashRedColor();
    ExpectTint(kHit, "at the hit");
    EXPECT_EQ(flash->flashColor, kHit);
    EXPECT_GT(flash->index, 0);
    Run(0.45);
    ExpectTint(kHit, "held");
    Run(0.05); // the timer fires: the fade starts in this frame and has not moved yet
    ExpectTint(kHit, "fade starts");
    Run(0.25);
    ExpectTint(Fading(0.5f), "half-way through the fade");
    Run(0.25);
    ExpectTint(kWhite, "faded back");
    EXPECT_EQ(flash->flashColor, kHit) << "the fade does not change the hit colour";
    EXPECT_FALSE(Tint(hiddenRenderer)) << "not collected, never tinted";
    EXPECT_FALSE(Power(root));
}

TEST_F(EntityFlashTintTest, AnotherHitReArmsTheHoldAndStopsARunningFade) {
    flash->OnFlashRedColor();
    Run(0.3);
    flash->OnFlashRedColor();
    Run(0.45);
    ExpectTint(kHit, "0.45 s after the second hit: the first hit's timer was cancelled");
    Run(0.05);
    Run(0.25);
    ExpectTint(Fading(0.5f), "fading after the second hit");
    // A hit in the middle of the fade: tinted again, the old fade writes no more.
    flash->OnFlashRedColor();
    ExpectTint(kHit, "hit while fading");
    Run(0.45);
    ExpectTint(kHit, "held after the hit while fading");
    Run(0.55);
    ExpectTint(kWhite, "faded back at last");
    EXPECT_EQ(engine.Singleton<TweenService>().ActiveCount(), 0u) << "no stopped fade left behind";
}

TEST_F(EntityFlashTintTest, FreezeForcesWhiteBlocksHitsAndOnlyItsPowerIsCleared) {
    flash->endColor = {0.2f, 0.3f, 0.4f, 0.5f};
    flash->OnFlashRedColor(); // pending fade-back timer
    flash->OnFlashFreeze(true);
    EXPECT_EQ(flash->endColor, glm::vec4(1, 1, 1, 0.5f)) << "its alpha is kept";
    ExpectTint({1, 1, 1, 0.5f}, "frozen");
    EXPECT_EQ(Power(root), 1.0f);
    EXPECT_EQ(Power(body), 1.0f);
    EXPECT_FALSE(Power(hiddenRenderer));

    flash->flashColor = kWhite;
    flash->OnFlashRedColor();
    EXPECT_EQ(flash->flashColor, kWhite) << "a hit while frozen changes nothing";
    ExpectTint({1, 1, 1, 0.5f}, "hit while frozen");
    Run(1.5); // the pending timer fires while frozen: no fade
    ExpectTint({1, 1, 1, 0.5f}, "timer while frozen");
    EXPECT_EQ(engine.Singleton<TweenService>().ActiveCount(), 0u);

    flash->OnFlashFreeze(false);
    EXPECT_FALSE(flash->FlashFreeze);
    EXPECT_EQ(Power(root), 0.0f);
    ExpectTint({1, 1, 1, 0.5f}, "unfrozen: the tint stays");
    flash->OnFlashRedColor();
    ExpectTint(kHit, "hits work again");
}

TEST_F(EntityFlashTintTest, FreezeDoesNotStopARunningFade) {
    Run(0.1);
    flash->OnFlashRedColor();
    Run(0.75); // a quarter second into the fade
    flash->OnFlashFreeze(true);
    EXPECT_EQ(Power(body), 1.0f);
    Run(0.3);
    ExpectTint(kWhite, "the fade ran on to white");
}

TEST_F(EntityFlashTintTest, ARendererDestroyedSinceCreationIsSkipped) {
    engine.DestroyImmediate(&body->GetSceneObject());
    flash->OnFlashRedColor();
    flash->OnFlashFreeze(true);
    EXPECT_EQ(Tint(root), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(Power(root), 1.0f);
    // Renderers added later are not collected either.
    MeshRenderer* later = engine.CreateObject("Later", fish)->AddComponent<MeshRenderer>();
    flash->OnFlashFreeze(false);
    EXPECT_FALSE(Power(later));
}

TEST_F(EntityFlashTintTest, OtherBlockValuesOfARendererAreKept) {
    MaterialPropertyBlock own;
    own.values.SetFloat("_Glow", 3);
    body->SetPropertyBlock(own);
    flash->OnFlashRedColor();
    EXPECT_EQ(body->PropertyBlock().FindFloat("_Glow"), 3.0f);
    EXPECT_FALSE(root->PropertyBlock().FindFloat("_Glow")) << "the shared scratch block carries nothing over";
}

TEST_F(EntityFlashTintTest, ACreatureMadeInactiveStillFindsItsRenderers) {
    fish->SetActive(false);
    EntityFlash* late = fish->AddComponent<EntityFlash>();
    ASSERT_TRUE(late->skinnedMesh);
    EXPECT_EQ(late->skinnedMesh->size(), 2u);
}

} // namespace entity_flash_tint_test
