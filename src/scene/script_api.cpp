#include "scene/script_api.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/scene/SceneObject.h"
#include "scene/DragonAnimcontroll.h"
#include "scene/DragonBullet3d.h"
#include "scene/MonoEntity.h"
#include "scene/MonsterAnimcontroll.h"
#include "scene/SpineAnimPlayer.h"
#include "scene/SpineSkinControll.h"
#include "script/binding/Binding.h"

#include <map>
#include <string>
#include <vector>

namespace lumbera {

namespace {

using script::Class;
using E = MonoEntity;
using Monster = MonsterAnimcontroll;

template <auto Member, class T> T* RefGet(const E& e) { return (e.*Member).Get(); }
template <auto Member, class T> void RefSet(E& e, T* v) { e.*Member = Ref<T>(v); }
template <auto Member> std::vector<Transform*> ListGet(const E& e) {
    std::vector<Transform*> out;
    for (const Ref<Transform>& t : e.*Member) out.push_back(t.Get());
    return out;
}
template <auto Member> void ListSet(E& e, std::vector<Transform*> list) {
    (e.*Member).clear();
    for (Transform* t : list) (e.*Member).emplace_back(t);
}
void SetPosition(E& e, glm::vec2 pos) { e.SetPosition(pos); }
void AddPosition(E& e, glm::vec2 pos) { e.AddPosition(pos); }

std::map<std::string, AnimationClip*> ClipsGet(const Monster& m) {
    std::map<std::string, AnimationClip*> out;
    for (const auto& [name, clip] : m.animationClips) out.emplace(name, clip.Get());
    return out;
}
void ClipsSet(Monster& m, std::map<std::string, AnimationClip*> clips) {
    m.animationClips.clear();
    for (const auto& [name, clip] : clips) m.animationClips.emplace(name, Ref<AnimationClip>(clip));
}

void RegisterFigures(lua_State* L) {
    using S = SpineSkinControll;
    Class<S>(L, "SpineSkinControll")
        .Method<&S::addManHairSkins>("addManHairSkins")
        .Method<&S::addWomanHairSkins>("addWomanHairSkins")
        .Method<&S::addWeaponSkins>("addWeaponSkins")
        .Method<&S::setActorSex>("setActorSex")
        .Method<&S::setHairIndex>("setHairIndex")
        .Method<&S::setWeaponIndex>("setWeaponIndex")
        .Method<&S::setCloakIndex>("setCloakIndex")
        .Method<&S::updateSkins>("updateSkins")
        .Field<&S::skeletonAnimation>("skeletonAnimation");
    Class<SpineAnimPlayer>(L, "SpineAnimPlayer").Method<&SpineAnimPlayer::SetAnimation>("SetAnimation");
}

void RegisterDragons(lua_State* L) {
    Class<DragonAnimcontroll>(L, "DragonAnimcontroll").Method<&DragonAnimcontroll::setFlyDir>("setFlyDir");
    using B = DragonBullet3d;
    Class<B>(L, "DragonBullet3d")
        .Method<&B::initDragon>("initDragon")
        .Method<&B::dragonActive>("dragonActive")
        .Method<&B::getActorSkin>("getActorSkin")
        .Field<&B::UI3DGunSelect>("UI3DGunSelect");
}

} // namespace

void RegisterSceneScriptApi(lua_State* L) {
    Class<E>(L, "MonoEntity")
        .Property<&RefGet<&E::EntityAnim, Animator>, &RefSet<&E::EntityAnim, Animator>>("EntityAnim")
        .Property<&RefGet<&E::EntityAnim2, Animation>, &RefSet<&E::EntityAnim2, Animation>>("EntityAnim2")
        .Property<&RefGet<&E::BackTrans, Transform>, &RefSet<&E::BackTrans, Transform>>("BackTrans")
        .Property<&ListGet<&E::FireTrans>, &ListSet<&E::FireTrans>>("FireTrans")
        .Property<&ListGet<&E::HandTrans>, &ListSet<&E::HandTrans>>("HandTrans")
        .Property<&RefGet<&E::MiddleTrans, Transform>, &RefSet<&E::MiddleTrans, Transform>>("MiddleTrans")
        .Property<&RefGet<&E::BottomTrans, Transform>, &RefSet<&E::BottomTrans, Transform>>("BottomTrans")
        .Property<&RefGet<&E::ChestTrans, Transform>, &RefSet<&E::ChestTrans, Transform>>("ChestTrans")
        .Property<&RefGet<&E::TopTrans, Transform>, &RefSet<&E::TopTrans, Transform>>("TopTrans")
        .Field<&E::m_AnimSpeed>("m_AnimSpeed")
        .Field<&E::m_NowAnim>("m_NowAnim")
        .Method<&E::SetAnimSpeed>("SetAnimSpeed")
        .Method<&E::HasAnim>("HasAnim")
        .Method<&E::PlayAnim>("PlayAnim")
        .Method<&E::NowAnimIs>("NowAnimIs")
        .Method<&E::NowAnimTime>("NowAnimTime")
        .Method<&E::PauseAnim>("PauseAnim")
        .Method<&E::SetAnimTrigger>("SetAnimTrigger")
        .Method<&E::CrossFadeAnim>("CrossFadeAnim")
        .Method<&SetPosition>("SetPosition")
        .Method<&AddPosition>("AddPosition");
    Class<Monster>(L, "MonsterAnimcontroll")
        .Method<&Monster::Init>("Init")
        .Method<&Monster::setHurt>("setHurt")
        .Method<&Monster::setDie>("setDie")
        .Method<&Monster::setLeave>("setLeave")
        .Property<&ClipsGet, &ClipsSet>("animationClips");
    RegisterFigures(L);
    RegisterDragons(L);
}

} // namespace lumbera
