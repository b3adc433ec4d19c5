#pragma once

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {

class Engine;

// The animator's state-name hashes of the names entities asked for, one cache per engine.
struct EntityAnimNameHashes {
    std::unordered_map<std::string, int32_t> hashes;
    int32_t Of(std::string_view name);
};

// One animation interface for a game entity over its animator (preferred) or its clip-list animation, and the
// entity's attachment points. With neither component every call does nothing and answers false or 0.
class MonoEntity : public Component {
    LUMBERA_TYPE(MonoEntity, Component)
public:
    explicit MonoEntity(SceneObject& owner) : Component(owner) {}

    Ref<Animator> EntityAnim;
    Ref<Animation> EntityAnim2; // used only without EntityAnim
    Ref<Transform> BackTrans;
    std::vector<Ref<Transform>> FireTrans;
    std::vector<Ref<Transform>> HandTrans;
    Ref<Transform> MiddleTrans;
    Ref<Transform> BottomTrans;
    Ref<Transform> ChestTrans;
    Ref<Transform> TopTrans;
    float m_AnimSpeed = 1;
    std::string m_NowAnim;

    // Stored only: an animator gets it when it is next unpaused.
    void SetAnimSpeed(float animSpeed) { m_AnimSpeed = animSpeed; }
    bool HasAnim(std::string_view animName);
    // Remembers the name even when nothing can play it.
    void PlayAnim(std::string_view animName);
    bool NowAnimIs(std::string_view animName);
    // Normalised time of the animator's current layer-0 state, or of the clip named m_NowAnim (0 when the clip
    // list has no such clip).
    float NowAnimTime();
    void PauseAnim(bool pause);
    void SetAnimTrigger(std::string_view triggerName, bool triggerOn);
    void CrossFadeAnim(std::string_view animName, float transitionTime);
    // World position (pos.x, 0, pos.y).
    void SetPosition(glm::vec2 pos);
    // Deliberately without effect.
    void AddPosition(glm::vec2) {}

    bool Steps() const override { return false; }

private:
    int32_t HashOf(std::string_view name);
};

} // namespace lumbera
