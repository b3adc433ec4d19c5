#include "engine/scene/Engine.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Text.h"
#include "util/GameUtils.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

float GameUtils::Random(Engine& engine, float min, float max) {
    if (min == max) return min; // an infinite end would make the blend below NaN
    // A whole number of steps from 0 to kSteps, both included, so both ends can come out.
    constexpr int kSteps = 1 << 24;
    const double u = double(engine.GetRandom().Range(0, kSteps + 1)) / kSteps;
    const double value = std::lerp(double(min), double(max), u);
    return float(std::clamp(value, double(std::min(min, max)), double(std::max(min, max))));
}

TweenId GameUtils::DoNumber(Engine& engine, Text& target, int32_t from, int32_t to, float duration) {
    Ref<Text> label(&target);
    return engine.Singleton<TweenService>().Int(
        from, to, duration,
        [label](int value) {
            if (Text* text = label.Get()) text->SetText(AddThousandSeparator(value));
        },
        Ref<Object>(&target));
}

TweenId GameUtils::DoTxtColor(Engine& engine, Text& target, float r, float g, float b, float duration) {
    return engine.Singleton<TweenService>().Color(target, glm::vec4(r, g, b, 1.0f), duration);
}

} // namespace lumbera
