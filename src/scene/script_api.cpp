/*
 * Exposes the scene components to Lua. RegisterSceneScriptApi is the entry point: it binds
 * MonoEntity and MonsterAnimcontroll itself and calls one helper per group for the rest. The small
 * free functions adapt C++ members to the binding, turning references into plain pointers, copying
 * containers, and giving overloads separate names that can serve as template arguments. They hold
 * no state of their own; what a script sets goes straight into the component.
 */
#include "scene/script_api.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "scene/DragonAnimcontroll.h"
#include "scene/DragonBullet3d.h"
#include "scene/EntityCamera.h"
#include "scene/EntityFlash.h"
#include "scene/LightningAnim.h"
#include "scene/MonoEntity.h"
#include "scene/MonsterAnimcontroll.h"
#include "scene/SceneData.h"
#include "scene/SpineAnimPlayer.h"
#include "scene/SpineSkinControll.h"
#include "scene/TweenMaterialColor.h"
#include "script/binding/Binding.h"

#include <map>
#include <string>
#include <vector>

namespace lumbera {

namespace {

using script::Class;
using E = MonoEntity;
using Monster = MonsterAnimcontroll;

// T appears just in the return type and cannot be deduced, so the registration spells it out, as
// in RefGet<&E::BackTrans, Transform>.
template <auto Member, class T> T* RefGet(const E& e) { return (e.*Member).Get(); }
template <auto Member, class T> void RefSet(E& e, T* v) { e.*Member = Ref<T>(v); }
// Builds a new list on each read, so changing the result does not change the entity; a script has
// to assign the whole list back. Null references are kept as null entries, so positions still
// match the member's.
template <auto Member> std::vector<Transform*> ListGet(const E& e) {
    std::vector<Transform*> out;
    for (const Ref<Transform>& t : e.*Member) out.push_back(t.Get());
    return out;
}
// Assignment replaces the list rather than extending it. The argument is a separate copy, so
// clearing the member first cannot empty it.
template <auto Member> void ListSet(E& e, std::vector<Transform*> list) {
    (e.*Member).clear();
    for (Transform* t : list) (e.*Member).emplace_back(t);
}
void SetPosition(E& e, glm::vec2 pos) { e.SetPosition(pos); }
void AddPosition(E& e, glm::vec2 pos) { e.AddPosition(pos); }

// A snapshot by name, like ListGet: adding a clip to the result has no effect on the controller
// until the map is assigned again.
std::map<std::string, AnimationClip*> ClipsGet(const Monster& m) {
    std::map<std::string, AnimationClip*> out;
    for (const auto& [name, clip] : m.animationClips) out.emplace(name, clip.Get());
    return out;
}
// Names missing from the new map are dropped from the controller, and the triggers that depend on
// a clip of that name are affected with them.
void ClipsSet(Monster& m, std::map<std::string, AnimationClip*> clips) {
    m.animationClips.clear();
    for (const auto& [name, clip] : clips) m.animationClips.emplace(name, Ref<AnimationClip>(clip));
}

// The list forms of the outline queries close the script's own table, as they close a list in C++: the copy of
// vertex 0 they append lands in the table at the given argument.
void AppendClosingVertex(lua_State* L, int listArg, const std::vector<glm::vec3>& closed) {
    // The push puts the vertex on top of the stack and lua_rawseti pops it, leaving the stack
    // balanced. Four vertices give a length of 4, so the copy lands at index 5. listArg must be a
    // positive index, since the push would shift what a negative one refers to, and closed must
    // not be empty.
    script::Stack<glm::vec3>::Push(L, closed.back());
    lua_rawseti(L, listArg, int(lua_objlen(L, listArg) + 1));
}

using F = EntityFlash;
// These wrappers give the forms of the containment queries distinct names, because an overloaded
// member cannot be passed as a template argument without saying which one is meant.
bool FlashContainsObject(F& f, const SceneObject& o, const Camera& c) { return f.PolygonIsContainPoint(o, c); }
bool FlashContainsWorld(F& f, glm::vec3 p, const Camera& c) { return f.PolygonIsContainPoint(p, c); }
// The query is static; the unnamed receiver is there so that scripts can call it as a method like
// the other forms.
bool FlashContainsInList(F&, glm::vec3 p, const std::vector<glm::vec3>& list) {
    return F::PolygonIsContainPoint(p, list);
}
bool FlashContainsScreen(F& f, glm::vec3 p, const Camera& c) { return f.PolygonIsContainScenePoint(p, c); }
bool FlashContainsScreenXY(F& f, float x, float y, const Camera& c) { return f.PolygonIsContainScenePoint(x, y, c); }
bool FlashLineWorld(F& f, glm::vec3 a, glm::vec3 b, const Camera& c) { return f.PolygonIsContainLine(a, b, c); }
// list is a C++ copy of the script's table, so the vertex appended by the query would be lost
// without the write-back. The table is argument 4: the receiver is 1, s is 2 and e is 3.
bool FlashLineList(F&, glm::vec3 s, glm::vec3 e, std::vector<glm::vec3> list, lua_State* L) {
    const bool crossed = F::PolygonIsContainLine(s, e, list);
    AppendClosingVertex(L, 4, list);
    return crossed;
}
glm::vec3 FlashReflection(F& f, glm::vec3 a, glm::vec3 b, float radius, const Camera& c) {
    return f.CalculateReflection(a, b, radius, c);
}
// Here radius comes before the list, which moves the table to argument 5. Adding or reordering
// parameters means adjusting that number.
glm::vec3 FlashListReflection(F&, glm::vec3 s, glm::vec3 e, float radius, std::vector<glm::vec3> list, lua_State* L) {
    const glm::vec3 r = F::getPolygonReflection(s, e, radius, list);
    AppendClosingVertex(L, 5, list);
    return r;
}
bool FlashSegments(F&, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 p4) {
    return F::LineIntersectsSegment(p1, p2, p3, p4);
}

void RegisterFlash(lua_State* L) {
    // Functions listed together in one Method share a script name. The three forms of
    // PolygonIsContainPoint differ in their arguments: object and camera, point and camera, or
    // point and vertex list.
    Class<F>(L, "EntityFlash")
        .Method<&F::OnCreateBorder>("OnCreateBorder")
        .Method<&F::CalculateFishingArea>("CalculateFishingArea")
        .Method<&FlashContainsObject, &FlashContainsWorld, &FlashContainsInList>("PolygonIsContainPoint")
        .Method<&FlashContainsScreen, &FlashContainsScreenXY>("PolygonIsContainScenePoint")
        .Method<&FlashLineWorld, &FlashLineList>("PolygonIsContainLine")
        .Method<&FlashReflection>("CalculateReflection")
        .Method<&FlashListReflection>("getPolygonReflection")
        .Method<&FlashSegments>("LineIntersectsSegment")
        .Method<&F::OnFlashRedColor>("OnFlashRedColor")
        .Method<&F::OnFlashFreeze>("OnFlashFreeze");
}

void RegisterFigures(lua_State* L) {
    using S = SpineSkinControll;
    // A script has to call updateSkins after the hair, weapon or sex setters to see a change;
    // setCloakIndex needs no such call.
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
    // The getters and setters used for MonoEntity are not needed here: UI3DGunSelect is bound
    // directly as a field.
    Class<B>(L, "DragonBullet3d")
        .Method<&B::initDragon>("initDragon")
        .Method<&B::dragonActive>("dragonActive")
        .Method<&B::getActorSkin>("getActorSkin")
        .Field<&B::UI3DGunSelect>("UI3DGunSelect");
}

// The two camera forms share their last four arguments. This one begins with an entity and a y
// offset, six arguments in all, while PointCamera begins with three coordinates, making seven.
void FollowCamera(EntityCamera& c, SceneObject* entity, float yoffset, int32_t type, float down, float rotate,
                  float distance) {
    c.SetCameraData(entity, yoffset, type, down, rotate, distance);
}
void PointCamera(EntityCamera& c, float x, float y, float z, int32_t type, float down, float rotate, float distance) {
    c.SetCameraData(x, y, z, type, down, rotate, distance);
}
// Takes the ends as two transforms, where BoltFromTo takes them as six numbers, the start point
// first.
void BoltBetween(LightningAnim& l, Transform* from, Transform* to) { l.SetPosition(from, to); }
void BoltFromTo(LightningAnim& l, float x1, float y1, float z1, float x2, float y2, float z2) {
    l.SetPosition(x1, y1, z1, x2, y2, z2);
}

void RegisterCameraAndLightning(lua_State* L) {
    using C = EntityCamera;
    // Both adapters go under the single script name SetCameraData, so a script uses one method for
    // following an entity and for looking at a point.
    Class<C>(L, "EntityCamera")
        .Method<&FollowCamera, &PointCamera>("SetCameraData")
        .Method<&C::SetCameraProjectionType>("SetCameraProjectionType")
        .Method<&C::Shake>("Shake")
        .Field<&C::Camera>("Camera");
    using A = LightningAnim;
    Class<A>(L, "LightningAnim")
        .Method<&BoltBetween, &BoltFromTo>("SetPosition")
        .Field<&A::pxRatio>("pxRatio")
        .Field<&A::vCount>("vCount")
        .Field<&A::vAnimSpeed>("vAnimSpeed")
        .Field<&A::render>("render")
        .Field<&A::mLightBallFrom>("mLightBallFrom")
        .Field<&A::mLightBallTo>("mLightBallTo");
}

void RegisterAnimators(lua_State* L) {
    // Scripts get Init alone, since it collects the materials itself before starting the flash.
    Class<TweenMaterialColor>(L, "TweenMaterialColor").Method<&TweenMaterialColor::Init>("Init");
    Class<SceneData>(L, "SceneData").Method<&SceneData::GetHeight>("GetHeight").Field<&SceneData::Terrain>("Terrain");
}

} // namespace

void RegisterSceneScriptApi(lua_State* L) {
    // The reference members go through getter and setter pairs, so scripts handle plain objects
    // and lists instead of Ref values; m_AnimSpeed and m_NowAnim are bound directly.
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
    // animationClips is a property over whole-map copies, so scripts fill it by assigning a
    // complete table of names and clips.
    Class<Monster>(L, "MonsterAnimcontroll")
        .Method<&Monster::Init>("Init")
        .Method<&Monster::setHurt>("setHurt")
        .Method<&Monster::setDie>("setDie")
        .Method<&Monster::setLeave>("setLeave")
        .Property<&ClipsGet, &ClipsSet>("animationClips");
    RegisterFigures(L);
    RegisterDragons(L);
    RegisterFlash(L);
    RegisterCameraAndLightning(L);
    RegisterAnimators(L);
}

} // namespace lumbera
