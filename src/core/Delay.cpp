#include "core/Delay.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace lumbera {

Delay::Delay(SceneObject& owner) : Component(owner) {}

void Delay::Start() {
    GetSceneObject().SetActive(false);
    // A NaN delay would never come due and leave the object hidden for good.
    double seconds = std::isnan(delayTime) ? 0.0 : delayTime;
    Invoke([this] { DelayFunc(); }, seconds);
}

void Delay::DelayFunc() { GetSceneObject().SetActive(true); }

} // namespace lumbera
