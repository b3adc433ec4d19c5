#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumbera {

class BgTextrue;
class ComponentRegistry;
class RawImage;
class SceneObject;
class SkeletonAnimation;
class SpineSkinControll;

// The gun-selection showcase on a raw image: when created it loads the scene "UI3DGunSelect" (bundle
// "UI/UI3DGunSelect"), places it far from the game at world (3000, 0, 0) and shows the picture of its camera
// (its first BgTextrue) in the raw image. One of its dragons "Dragon_<n>" is shown at a time, walking like the
// steered dragon's idle. The showcase goes with the component.
class DragonBullet3d : public Component {
    LUMBERA_TYPE(DragonBullet3d, Component)
public:
    using Component::Component;

    static constexpr const char* kBundle = "UI/UI3DGunSelect";
    static constexpr const char* kAsset = "UI3DGunSelect";

    Ref<SceneObject> UI3DGunSelect;
    Ref<BgTextrue> bgTextrue;
    Ref<RawImage> image;
    std::vector<Ref<SceneObject>> dragonList;
    int32_t activeDragonIndex = 1;
    std::vector<Ref<SkeletonAnimation>> _Animator;
    float switchIdleTime = 3;
    int32_t movedir = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The showcase's children "Dragon_<MinWeapon>" to "Dragon_<MaxWeapon>", hidden; a missing one stays an
    // empty entry (one warning).
    void initDragon(int32_t MinWeapon, int32_t MaxWeapon);
    // Shows the index-th dragon (from 1) instead of the one shown and starts "walk" on the showcase's active
    // skeletons. An index outside the list changes nothing (one warning).
    void dragonActive(int32_t index);
    // The skin component of the showcase's child of that name; null when there is none.
    SpineSkinControll* getActorSkin(const std::string& name) const;
    void setAnim(int startIndex, const std::string& animName, bool isLoop);

    static void Register(ComponentRegistry& registry);

private:
    std::string Owner() const;
};

} // namespace lumbera
