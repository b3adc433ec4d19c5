#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/assets/MaterialProperties.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

#include <map>
#include <string>

namespace lumbera {

// Drives a creature's animator through its parameters: random idle actions ("action1"/"action2" triggers) at
// random intervals, hurt ("hurt1".."hurt3" triggers, or a colour flash of the own mesh renderer when the drawn
// variant has no clip), "die" and "leave", and a random "offset" on each enable. Without an animator on its
// object the parameters are skipped, without a mesh renderer the flash draws nothing (one warning each, at
// creation).
class MonsterAnimcontroll : public Component {
    LUMBERA_TYPE(MonsterAnimcontroll, Component)
public:
    explicit MonsterAnimcontroll(SceneObject& owner) : Component(owner) {}

    // The controller's clips by name; a later clip of a name replaces an earlier one.
    std::map<std::string, Ref<AnimationClip>> animationClips;

    // Clears "die" and "leave" and draws a new idle-action countdown.
    void Init();
    void setHurt();
    void setDie(bool isdie);
    void setLeave(bool isleave);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // For tests and tools: the private state the frame step works on.
    float ActionTime() const { return actionTime1; }
    bool Flashing() const { return inHittedChangeColor; }
    float FlashTimer() const { return hittedColorTimer; }
    const glm::vec4& FlashColor() const { return CurrentColor; }
    void SetActionInterval(float minTime, float maxTime) {
        randomMinTime = minTime;
        randomMaxTime = maxTime;
    }

private:
    void FlashStep();
    void ApplyColor(const glm::vec4& c);
    float DrawInterval();
    // Fires the trigger "<word><n>" when a clip of that name exists; false otherwise.
    bool FireIfClip(const char* word, int n);

    Ref<Animator> monsterAnimator;
    float actionTime1 = 5;
    float randomMinTime = 5;
    float randomMaxTime = 10;
    bool inHittedChangeColor = false;
    float hittedColorTimer = 0;
    float changeColorTime = 0.3f;
    glm::vec4 HittedColor{1, 0.5f, 0.5f, 1};
    glm::vec4 CurrentColor{1, 1, 1, 1};
    Ref<MeshRenderer> meshRenderer;
    MaterialPropertyBlock mpb;
};

} // namespace lumbera
