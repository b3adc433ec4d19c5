#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumbera {

class ComponentRegistry;
class SkeletonAnimation;
class Transform;

// A dragon with its gun-information plate that scripts steer: setFlyDir(1) flies right, -1 left, anything else
// back to idle, where "walk" and "walk2" alternate every 3 to 5 seconds. The cloak pieces (the children of
// "SpineActor") slide sideways at 3 units a second towards +-0.12 while flying, back to 0 otherwise.
class DragonAnimcontroll : public Component {
    LUMBERA_TYPE(DragonAnimcontroll, Component)
public:
    using Component::Component;

    static constexpr float kCloakSpeed = 3.0f;
    static constexpr float kCloakOffset = 0.12f;

    // The skeletons of the children "gunInfo_plane" and "SpineActor", and an empty third entry.
    std::vector<Ref<SkeletonAnimation>> _Animator;
    int32_t movedir = 0; // -1 left, 1 right, 0 or 2 the idle phases
    float switchIdleTime = 3;
    std::vector<Ref<Transform>> pifeng;
    float pifengTargetX = 0;

    void Awake() override;
    void Update() override;

    void setFlyDir(int32_t dir);
    // The animation on that track of every skeleton in _Animator; the cloak's target follows the name.
    void setAnim(int startIndex, const std::string& animName, bool isLoop);

    static void Register(ComponentRegistry& registry);

private:
    void SlideCloak(float dt);
};

} // namespace lumbera
