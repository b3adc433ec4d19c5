/*
 * Assembles a figure's look from named skins and switches its cloak children. Awake finds the
 * skeleton and records the children as cloaks. The hair, weapon and sex setters merely store
 * choices, which updateSkins turns into characterSkin and then applies to the skeleton, whereas
 * setCloakIndex acts at once. Awake therefore has to run before either of these can have an
 * effect.
 */
#include "scene/SpineSkinControll.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace lumbera {

namespace {
// The sign is tested before the cast to unsigned. A script number of 0 arrives here as -1 and is
// refused.
bool ValidIndex(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }
} // namespace

void SpineSkinControll::Awake() {
    SceneObject& object = GetSceneObject();
    skeletonAnimation = object.GetComponent<SkeletonAnimation>();
    pifeng.clear();
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject* child = object.Child(i);
        pifeng.emplace_back(&child->GetTransform());
        // All cloaks start hidden, so none shows until setCloakIndex picks one.
        child->SetActive(false);
    }
}

void SpineSkinControll::setCloakIndex(int32_t index) {
    // Scripts count from 1: with three children, 3 selects slot 2, while 4 becomes 3 and is
    // refused.
    const int32_t next = index - 1;
    if (!ValidIndex(next, pifeng.size())) {
        GetEngine().GetLog().Warning("SpineSkinControll on '" + GetSceneObject().Name() + "': no cloak " +
                                     std::to_string(index) + " among its " + std::to_string(pifeng.size()) +
                                     " children; the cloak stays as it is");
        return;
    }
    // Hiding comes before showing, so choosing the current cloak again leaves it visible. Before
    // the first choice the default index 0 just hides a child that Awake already hid.
    if (ValidIndex(activeCloakIndex, pifeng.size()))
        if (Transform* shown = pifeng[size_t(activeCloakIndex)].Get()) shown->GetSceneObject().SetActive(false);
    if (Transform* cloak = pifeng[size_t(next)].Get()) cloak->GetSceneObject().SetActive(true);
    activeCloakIndex = next;
}

// characterSkin must hold a value on entry; BuildCharacterSkin creates it right before calling
// this.
void SpineSkinControll::AddNamedSkin(const std::string& name) {
    SkeletonAnimation* world = skeletonAnimation.Get();
    SkeletonData* data = world ? world->GetSkeletonData() : nullptr;
    if (const Skin* skin = data ? data->FindSkin(name) : nullptr) {
        characterSkin->AddSkin(*skin);
        return;
    }
    // updateSkins may run many times with the same choice, so names already reported are
    // remembered per component to keep the log short.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) != reportedMissing_.end()) return;
    reportedMissing_.push_back(name);
    GetEngine().GetLog().Warning("SpineSkinControll on '" + GetSceneObject().Name() + "': no skin '" + name +
                                 "' in its skeleton data; it adds no attachments");
}

void SpineSkinControll::BuildCharacterSkin() {
    const std::vector<std::string>& hair = actorSex == 2 ? WomanHairSkins : ManHairSkins;
    Log& log = GetEngine().GetLog();
    // Both indices are checked before characterSkin is touched, so a bad weapon index cannot leave
    // a skin with hair alone.
    if (!ValidIndex(activeHairIndex, hair.size())) return log.Error(kBadIndexText + std::to_string(activeHairIndex));
    if (!ValidIndex(activeWeaponIndex, weaponSkins.size()))
        return log.Error(kBadIndexText + std::to_string(activeWeaponIndex));
    // Starting from an empty skin drops the attachments of the earlier choice instead of piling
    // new ones on top.
    characterSkin.emplace("character-base");
    AddNamedSkin(hair[size_t(activeHairIndex)]);
    AddNamedSkin(weaponSkins[size_t(activeWeaponIndex)]);
}

void SpineSkinControll::updateSkins() {
    BuildCharacterSkin();
    const std::string owner = "SpineSkinControll on '" + GetSceneObject().Name() + "'";
    SkeletonAnimation* world = skeletonAnimation.Get();
    Skeleton* skeleton = world ? world->GetSkeleton() : nullptr;
    if (!skeleton) {
        GetEngine().GetLog().Warning(owner + ": no world skeleton with data to dress");
        return;
    }
    if (!characterSkin) {
        GetEngine().GetLog().Warning(owner + ": no character skin built yet; the skeleton keeps its skin");
        return;
    }
    Skin combined("character-combined");
    combined.AddSkin(*characterSkin);
    skeleton->SetSkin(&combined);
    skeleton->SetSlotsToSetupPose();
}

void SpineSkinControll::Register(ComponentRegistry& registry) {
    using S = SpineSkinControll;
    registry.Register<S>(Fields<S>()
                             .Field<&S::ManHairSkins>("ManHairSkins")
                             .Field<&S::WomanHairSkins>("WomanHairSkins")
                             .Field<&S::actorSex>("actorSex")
                             .Field<&S::activeHairIndex>("activeHairIndex")
                             .Field<&S::weaponSkins>("weaponSkins")
                             .Field<&S::activeWeaponIndex>("activeWeaponIndex")
                             .Field<&S::activeCloakIndex>("activeCloakIndex")
                             .Reference<&S::skeletonAnimation>("skeletonAnimation"));
}

} // namespace lumbera
