#pragma once

#include "engine/anim/Skin.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

class ComponentRegistry;
class SkeletonAnimation;
class Transform;

// Dresses a player figure: scripts register the skin names for male hair, female hair and weapons, pick one of
// each (numbers count from 1) and the sex, and updateSkins puts the chosen hair and weapon together on the
// object's world skeleton. The children are the cloak variants, of which the last one chosen is shown (none at
// first).
class SpineSkinControll : public Component {
    LUMBERA_TYPE(SpineSkinControll, Component)
public:
    using Component::Component;

    // The text both a bad hair and a bad weapon index are logged with, followed by the index.
    static constexpr const char* kBadIndexText = "头发索引错误";

    std::vector<std::string> ManHairSkins;
    std::vector<std::string> WomanHairSkins;
    int32_t actorSex = 0; // 2 picks the female hair list
    int32_t activeHairIndex = 0;
    std::vector<std::string> weaponSkins;
    int32_t activeWeaponIndex = 0;
    int32_t activeCloakIndex = 0;
    Ref<SkeletonAnimation> skeletonAnimation;
    // The last skin built from hair and weapon ("character-base").
    std::optional<Skin> characterSkin;
    std::vector<Ref<Transform>> pifeng;

    void Awake() override;
    bool Steps() const override { return false; }

    void addManHairSkins(std::string hair) { ManHairSkins.push_back(std::move(hair)); }
    void addWomanHairSkins(std::string hair) { WomanHairSkins.push_back(std::move(hair)); }
    void addWeaponSkins(std::string weapon) { weaponSkins.push_back(std::move(weapon)); }
    void setActorSex(int32_t sex) { actorSex = sex; }
    void setHairIndex(int32_t index) { activeHairIndex = index - 1; }
    void setWeaponIndex(int32_t index) { activeWeaponIndex = index - 1; }
    // Hides the cloak shown and shows the index-th child. A number outside the children changes nothing (one
    // warning).
    void setCloakIndex(int32_t index);
    // Builds the character skin from the chosen hair and weapon (a bad index keeps the previous one, with the
    // bad-index line), then sets it, as "character-combined", on the skeleton with its slots in the setup pose.
    // Without any character skin built yet, or without a skeleton, nothing changes (one warning).
    void updateSkins();

    static void Register(ComponentRegistry& registry);

private:
    void BuildCharacterSkin();
    // The data's skin of that name added to characterSkin; a name the data lacks is warned about once.
    void AddNamedSkin(const std::string& name);

    std::vector<std::string> reportedMissing_;
};

} // namespace lumbera
