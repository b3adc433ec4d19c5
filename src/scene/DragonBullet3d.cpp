/*
 * Loads a separate showcase object, shows its camera picture in a raw image and switches between
 * the dragons inside it. Awake loads the showcase, initDragon then fills dragonList, and
 * dragonActive picks from that list, so initDragon has to come first. dragonActive also gathers
 * the skeletons that setAnim and the idle switching in Update play on. OnDestroy removes the
 * showcase.
 */
#include "scene/DragonBullet3d.h"

#include "content/ResourceMgr.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RawImage.h"
#include "scene/DragonIdleSwitch.h"
#include "scene/SkeletonTargets.h"
#include "scene/SpineSkinControll.h"
#include "ui/BgTextrue.h"

namespace lumbera {

namespace {
// Searches depth first: the object's own component wins, then the first child branch that holds
// one; null when the whole tree has none.
BgTextrue* FirstBgTextrue(SceneObject& o) {
    if (auto* bg = o.GetComponent<BgTextrue>()) return bg;
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (BgTextrue* bg = FirstBgTextrue(*o.Child(i))) return bg;
    return nullptr;
}
} // namespace

std::string DragonBullet3d::Owner() const { return "DragonBullet3d on '" + GetSceneObject().Name() + "'"; }

void DragonBullet3d::Awake() {
    Log& log = GetEngine().GetLog();
    image = GetSceneObject().GetComponent<RawImage>();
    SceneObject* showcase = ResourceMgr::Instance(GetEngine()).LoadGameObject(kBundle, kAsset);
    UI3DGunSelect = showcase;
    if (!showcase) {
        log.Warning(Owner() + ": no '" + kAsset + "' in bundle '" + kBundle + "'; there is no showcase to show");
        return;
    }
    showcase->GetTransform().SetPosition({3000.0f, 0.0f, 0.0f});
    bgTextrue = FirstBgTextrue(*showcase);
    BgTextrue* source = bgTextrue.Get();
    if (!source) log.Warning(Owner() + ": the showcase has no BgTextrue; its picture is not shown");
    if (!image.Get()) log.Warning(Owner() + ": no raw image on the object to show the showcase in");
    if (source && image.Get()) image->SetTexture(source->getBgTexture());
}

void DragonBullet3d::OnDestroy() {
    // The showcase is an object of its own, so it has to be destroyed here; the reference is empty
    // when loading failed.
    if (SceneObject* showcase = UI3DGunSelect.Get()) GetEngine().Destroy(showcase);
}

void DragonBullet3d::initDragon(int32_t MinWeapon, int32_t MaxWeapon) {
    dragonList.clear();
    SceneObject* showcase = UI3DGunSelect.Get();
    for (int32_t n = MinWeapon; n <= MaxWeapon; ++n) {
        const std::string name = "Dragon_" + std::to_string(n);
        SceneObject* dragon = showcase ? showcase->Find(name) : nullptr;
        if (dragon)
            dragon->SetActive(false);
        else
            GetEngine().GetLog().Warning(Owner() + ": the showcase has no child '" + name + "'");
        // A missing dragon still takes a slot, which keeps places in step with numbers: after
        // initDragon(3, 5), entry 1 is Dragon_4 even without a Dragon_3.
        dragonList.emplace_back(dragon);
    }
}

void DragonBullet3d::dragonActive(int32_t index) {
    // The index counts places in the list from 1, not weapon numbers: after initDragon(3, 5),
    // dragonActive(2) gives next 1 and shows Dragon_4.
    const int32_t next = index - 1;
    if (next < 0 || size_t(next) >= dragonList.size()) {
        GetEngine().GetLog().Warning(Owner() + ": no dragon " + std::to_string(index) + " among " +
                                     std::to_string(dragonList.size()) + "; the one shown stays");
        return;
    }
    // Hiding goes before showing, so picking the dragon already shown leaves it active. The bounds
    // check covers an activeDragonIndex beyond the current list, such as its initial 1 in a list
    // of one.
    if (activeDragonIndex >= 0 && size_t(activeDragonIndex) < dragonList.size())
        if (SceneObject* shown = dragonList[size_t(activeDragonIndex)].Get()) shown->SetActive(false);
    if (SceneObject* dragon = dragonList[size_t(next)].Get()) dragon->SetActive(true);
    activeDragonIndex = next;
    // Gathered after the switch because the search takes active skeletons: the newly shown
    // dragon's can be found, the hidden one's are left out.
    _Animator.clear();
    if (SceneObject* showcase = UI3DGunSelect.Get())
        for (SkeletonAnimation* s : ActiveSkeletonsBelow(*showcase)) _Animator.emplace_back(s);
    setAnim(0, "walk", true);
}

SpineSkinControll* DragonBullet3d::getActorSkin(const std::string& name) const {
    SceneObject* showcase = UI3DGunSelect.Get();
    SceneObject* actor = showcase ? showcase->Find(name) : nullptr;
    return actor ? actor->GetComponent<SpineSkinControll>() : nullptr;
}

void DragonBullet3d::setAnim(int startIndex, const std::string& animName, bool isLoop) {
    for (const Ref<SkeletonAnimation>& s : _Animator) PlayOnSkeletons(s.Get(), nullptr, startIndex, animName, isLoop);
}

void DragonBullet3d::Update() {
    const auto dt = float(GetEngine().GetTime().deltaTime);
    if (const char* walk = DragonIdleSwitch::Step(switchIdleTime, movedir, dt, GetEngine().GetRandom()))
        setAnim(0, walk, true);
}

void DragonBullet3d::Register(ComponentRegistry& registry) {
    using D = DragonBullet3d;
    registry.Register<D>(Fields<D>()
                             .Field<&D::activeDragonIndex>("activeDragonIndex")
                             .Field<&D::switchIdleTime>("switchIdleTime")
                             .Field<&D::movedir>("movedir"));
}

} // namespace lumbera
