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

FieldDescriptor Delay::DelayTimeField() {
    return {"delayTime", [](const Component& c) { return FieldValue(double(static_cast<const Delay&>(c).delayTime)); },
            [](Component& c, const FieldValue& v) {
                auto& d = static_cast<Delay&>(c);
                if (auto* x = std::get_if<double>(&v))
                    d.delayTime = static_cast<float>(*x);
                else if (auto* n = std::get_if<int64_t>(&v))
                    d.delayTime = static_cast<float>(*n);
                else
                    c.GetEngine().GetLog().Warning("Cannot set field 'delayTime' of Delay on '" +
                                                   c.GetSceneObject().Name() + "': not a number");
            },
            FieldKind::Double};
}

} // namespace lumbera
