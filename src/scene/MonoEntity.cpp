/*
 * Sends each animation request to the animator if there is one, and otherwise to the clip list
 * where that has an equivalent. HasAnim and PlayAnim find animator states by hash, taken from a
 * cache the engine holds, and clips by name. PlayAnim also records the name that NowAnimTime needs
 * to find the clip's state.
 */
#include "scene/MonoEntity.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

// Hashes a name on its first request only; the cache then keeps one entry per distinct name.
int32_t EntityAnimNameHashes::Of(std::string_view name) {
    auto it = hashes.find(std::string(name));
    if (it == hashes.end()) it = hashes.emplace(std::string(name), Animator::StringToHash(name)).first;
    return it->second;
}

int32_t MonoEntity::HashOf(std::string_view name) {
    return GetSceneObject().GetEngine().Singleton<EntityAnimNameHashes>().Of(name);
}

// An animator without the state on layer 0 answers false; the clip list is not tried as a second
// choice.
bool MonoEntity::HasAnim(std::string_view animName) {
    if (Animator* a = EntityAnim.Get()) return a->HasState(0, HashOf(animName));
    if (Animation* clips = EntityAnim2.Get()) return clips->GetClip(animName) != nullptr;
    return false;
}

void MonoEntity::PlayAnim(std::string_view animName) {
    m_NowAnim = animName;
    if (Animator* a = EntityAnim.Get()) {
        // A missing state leaves the current one playing, although m_NowAnim already holds the new
        // name.
        if (HasAnim(animName)) a->Play(HashOf(animName), 0, 0);
    } else if (Animation* clips = EntityAnim2.Get()) {
        if (clips->GetClip(animName)) clips->CrossFade(animName, 0);
    }
}

bool MonoEntity::NowAnimIs(std::string_view animName) {
    if (Animator* a = EntityAnim.Get()) return a->GetCurrentAnimatorStateInfo(0).IsName(animName);
    if (Animation* clips = EntityAnim2.Get()) return clips->IsPlaying(animName);
    return false;
}

float MonoEntity::NowAnimTime() {
    if (Animator* a = EntityAnim.Get()) return a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    if (Animation* clips = EntityAnim2.Get()) {
        const AnimationState* s = clips->GetState(m_NowAnim);
        return s ? float(s->NormalizedTime()) : 0;
    }
    return 0;
}

void MonoEntity::PauseAnim(bool pause) {
    if (Animator* a = EntityAnim.Get()) {
        a->SetSpeed(pause ? 0 : m_AnimSpeed);
    } else if (Animation* clips = EntityAnim2.Get()) {
        if (pause)
            clips->Stop();
        else
            clips->Play();
    }
}

void MonoEntity::SetAnimTrigger(std::string_view triggerName, bool triggerOn) {
    Animator* a = EntityAnim.Get();
    if (!a) return;
    if (triggerOn)
        a->SetTrigger(triggerName);
    else
        a->ResetTrigger(triggerName);
}

// Unlike PlayAnim, this neither checks that the state exists nor updates m_NowAnim.
void MonoEntity::CrossFadeAnim(std::string_view animName, float transitionTime) {
    if (Animator* a = EntityAnim.Get()) a->CrossFade(animName, transitionTime, 0);
}

void MonoEntity::SetPosition(glm::vec2 pos) { GetSceneObject().GetTransform().SetPosition({pos.x, 0, pos.y}); }

} // namespace lumbera
