/*
 * Drives a monster's animator parameters and a colour flash on its mesh. Awake collects the
 * animator, its clips by name and the renderer, which the other methods rely on; Init clears the
 * die and leave flags and draws the first action wait. setHurt fires a hurt trigger or, when the
 * drawn clip is missing, starts the flash that Update advances through FlashStep. Update also
 * counts actionTime1 down and tries a random action each time it runs out.
 */
#include "scene/MonsterAnimcontroll.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <glm/common.hpp>

#include <algorithm>

namespace lumbera {

namespace {

constexpr const char* kColor = "_Color";
// A float holds every whole number up to 2^24 exactly, so the conversions below lose nothing and
// the top draw divides to exactly 1.
constexpr int kSteps = 1 << 24;
// Summed fixed steps fall a rounding short of their exact total (15 x 0.02f < 0.3f); this much short still ends
// the flash, so it lasts changeColorTime / fixed step frames.
constexpr float kTimerSlack = 1e-5f;

// Uniform in [min, max] with both ends reachable.
float RangeInclusive(Random& random, float min, float max) {
    // The + 1 makes kSteps itself a possible draw. Between 2 and 6, a draw of 8388608 is half of
    // kSteps and gives 4.
    return min + (max - min) * (float(random.Range(0, kSteps + 1)) / float(kSteps));
}

} // namespace

void MonsterAnimcontroll::Awake() {
    SceneObject& self = GetSceneObject();
    monsterAnimator = Ref<Animator>(self.GetComponent<Animator>());
    // Clips are keyed by name, and of two with the same name the later one stays.
    animationClips.clear();
    if (Animator* a = monsterAnimator.Get()) {
        if (AnimatorController* c = a->Controller())
            for (AnimationClip* clip : c->AnimationClips())
                if (clip) animationClips.insert_or_assign(clip->Name(), Ref<AnimationClip>(clip));
    } else {
        self.GetEngine().GetLog().Warning("MonsterAnimcontroll on '" + self.Name() +
                                          "': no Animator on the object, its parameters are not set");
    }
    meshRenderer = Ref<MeshRenderer>(self.GetComponent<MeshRenderer>());
    if (!meshRenderer)
        self.GetEngine().GetLog().Warning("MonsterAnimcontroll on '" + self.Name() +
                                          "': no MeshRenderer on the object, the hurt flash shows nothing");
    mpb = {};
}

void MonsterAnimcontroll::OnEnable() {
    const float offset = RangeInclusive(GetSceneObject().GetEngine().GetRandom(), 0, 1);
    if (Animator* a = monsterAnimator.Get()) a->SetFloat("offset", offset);
}

void MonsterAnimcontroll::Init() {
    if (Animator* a = monsterAnimator.Get()) {
        a->SetBool("die", false);
        a->SetBool("leave", false);
    }
    actionTime1 = DrawInterval();
}

void MonsterAnimcontroll::setHurt() {
    // Draws 1, 2 or 3. If 2 comes up and there is no clip "hurt2", the flash starts even when
    // "hurt1" exists. A hit during a flash restarts it, because a zero timer makes FlashStep begin
    // from HittedColor again.
    const int n = GetSceneObject().GetEngine().GetRandom().Range(1, 4);
    if (FireIfClip("hurt", n)) return;
    inHittedChangeColor = true;
    hittedColorTimer = 0;
}

void MonsterAnimcontroll::setDie(bool isdie) {
    if (Animator* a = monsterAnimator.Get()) a->SetBool("die", isdie);
}

void MonsterAnimcontroll::setLeave(bool isleave) {
    if (Animator* a = monsterAnimator.Get()) a->SetBool("leave", isleave);
}

void MonsterAnimcontroll::Update() {
    FlashStep();
    actionTime1 -= float(GetSceneObject().GetEngine().GetTime().deltaTime);
    if (actionTime1 >= 0) return;
    // The next wait is drawn whether or not the action below finds its clip.
    actionTime1 = DrawInterval();
    FireIfClip("action", GetSceneObject().GetEngine().GetRandom().Range(1, 3));
}

void MonsterAnimcontroll::FlashStep() {
    if (!inHittedChangeColor) return;
    if (hittedColorTimer == 0) {
        ApplyColor(HittedColor);
        CurrentColor = HittedColor;
    }
    // The fixed step, not the frame's duration: the flash lasts the same number of frames at any frame rate.
    hittedColorTimer += float(GetSceneObject().GetEngine().GetTime().fixedDeltaTime);
    glm::vec4 next{1, 1, 1, 1};
    // On the last step next stays white, so the tint ends on exactly white and not on a rounded
    // mix.
    if (hittedColorTimer + kTimerSlack >= changeColorTime) {
        hittedColorTimer = 0;
        inHittedChangeColor = false;
    } else {
        const float f = changeColorTime > 0 ? std::clamp(hittedColorTimer / changeColorTime, 0.0f, 1.0f) : 1.0f;
        // The mix starts from the colour of the previous step, so the fade compounds. With
        // changeColorTime 0.3 and a step of 0.02, the distance from white shrinks to 14/15 and
        // then to 13/15 of that, about 0.81 after two steps.
        next = glm::mix(CurrentColor, glm::vec4(1, 1, 1, 1), f);
    }
    CurrentColor = next;
    ApplyColor(CurrentColor);
}

void MonsterAnimcontroll::ApplyColor(const glm::vec4& c) {
    mpb.values.SetColor(kColor, c);
    if (MeshRenderer* r = meshRenderer.Get()) r->SetPropertyBlock(mpb);
}

float MonsterAnimcontroll::DrawInterval() {
    return RangeInclusive(GetSceneObject().GetEngine().GetRandom(), randomMinTime, randomMaxTime);
}

// Clip and trigger share one name: "hurt" and 2 look up the clip "hurt2" and set the trigger
// "hurt2". The result tells whether the clip exists, which setHurt uses to choose between
// animation and flash.
bool MonsterAnimcontroll::FireIfClip(const char* word, int n) {
    const std::string name = word + std::to_string(n);
    auto it = animationClips.find(name);
    if (it == animationClips.end() || !it->second) return false;
    if (Animator* a = monsterAnimator.Get()) a->SetTrigger(name);
    return true;
}

} // namespace lumbera
