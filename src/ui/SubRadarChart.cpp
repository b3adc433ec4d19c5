/*
 * Builds the filled value polygon of a radar chart. SetRadarVertext stores the values and marks
 * the geometry dirty; PopulateMesh later places the corners again for the rectangle being drawn
 * and emits the fan.
 */
#include "ui/SubRadarChart.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "ui/RadarGeometry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lumbera {

void SubRadarChart::SetRadarVertext(std::span<const float> vertArray, float edges) {
    // Checked before anything is stored, so a refused call leaves the previous polygon intact.
    if (vertArray.size() != values_.size())
        throw std::invalid_argument("SubRadarChart.SetRadarVertext on '" + GetSceneObject().Name() +
                                    "': " + std::to_string(vertArray.size()) + " values, not 5");
    std::copy(vertArray.begin(), vertArray.end(), values_.begin());
    edges_ = edges;
    hasValues_ = true;
    const auto* rect = Cast<RectTransform>(&GetSceneObject().GetTransform());
    // Fills vertPos and vertColor at once for readers that do not wait for a draw; without a UI
    // rectangle a default one is used.
    Place(rect ? rect->GetRect() : Rect{});
    MarkGeometryDirty();
}

void SubRadarChart::Place(const Rect& rect) {
    const RadarValueCorners corners = ValueCorners({rect.x, rect.y}, edges_, values_);
    vertPos = {corners.q0, {}, corners.q2, corners.q3, corners.q4, corners.q5, corners.centre};
    // The clamp keeps heights outside 0 to 1 on the end colours; 0.25 gives three parts
    // bottomColor to one part topColor.
    auto blend = [&](float t) { return glm::mix(bottomColor, topColor, std::clamp(t, 0.0f, 1.0f)); };
    for (size_t i = 0; i < vertColor.size(); ++i) vertColor[i] = blend(corners.heights[i]);
}

bool SubRadarChart::PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& /*why*/) {
    if (shadeType != ShadeType::Pentagon || !hasValues_) return true;
    Place(rect);
    // Q0, Q4, Q5, Q2, Q3 around the polygon, then the centre the fan turns about.
    const std::array<size_t, 6> at{0, 4, 5, 2, 3, 6};
    const std::array<glm::vec2, 6> uv{glm::vec2{0, 0}, {1, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}, {0, 0.5f}};
    // Positions are looked up through the slot table, but colours are already in fan order.
    for (size_t i = 0; i < at.size(); ++i) mesh.vertices.push_back({vertPos[at[i]], vertColor[i], uv[i]});
    // The modulo closes the fan: the last triangle is 5, 4, 0.
    for (uint32_t i = 0; i < 5; ++i) mesh.AddTriangle(5, i, (i + 1) % 5);
    GetEngine().GetLog().Info("重绘制子雷达图");
    return true;
}

void SubRadarChart::Register(ComponentRegistry& registry) {
    using S = SubRadarChart;
    registry.Register<S>(Fields<S>()
                             .Field<&S::shadeType>("shadeType")
                             .Field<&S::bottomColor>("bottomColor")
                             .Field<&S::topColor>("topColor"));
}

} // namespace lumbera
