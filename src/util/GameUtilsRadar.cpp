/*
 * Passes five values, in the order given, to an object's RadarChart, and throws with the object's
 * name when it has none.
 */
#include "engine/scene/SceneObject.h"
#include "ui/RadarChart.h"
#include "util/GameUtils.h"

#include <stdexcept>

namespace lumbera {

void GameUtils::SetRadar(SceneObject& go, float p1, float p2, float p3, float p4, float p5) {
    auto* chart = go.GetComponent<RadarChart>();
    if (!chart) throw std::runtime_error("GameUtils.SetRadar: '" + go.Name() + "' has no RadarChart");
    chart->SetRadarData(p1, p2, p3, p4, p5);
}

} // namespace lumbera
