#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/MeshGraphic.h"
#include "engine/ui/Text.h"
#include "ui/SubRadarChart.h"

#include <glm/vec2.hpp>

#include <array>
#include <vector>

namespace lumbera {

class ComponentRegistry;

// The five values of a radar chart and the value chart that shows them.
struct VertPosition {
    Ref<SubRadarChart> subRaderChart;
    float vert1 = 0, vert2 = 0, vert3 = 0, vert4 = 0, vert5 = 0;

    void SetSubRadarData(float p1, float p2, float p3, float p4, float p5);
    // Gives the values and the side length to the value chart, which draws them on the next frame; false when
    // there is no value chart.
    bool RebuildSubRadar(float edges);
};

// The background pentagon of a five-axis radar chart, in its colour and textured as two halves, with five
// corner labels placed on its corners; the value polygon is a SubRadarChart it passes its values to (at start,
// and whenever they are set).
class RadarChart : public MeshGraphic {
    LUMBERA_TYPE(RadarChart, MeshGraphic)
public:
    using MeshGraphic::MeshGraphic;

    // The corners P0 .. P5 of the last drawing, in the rectangle's local coordinates.
    std::array<glm::vec2, 6> vertPos{};
    std::vector<Ref<Text>> vertText;
    VertPosition vertPosList;

    float Edges() const { return edges_; }
    void SetEdges(float e) {
        edges_ = e;
        MarkGeometryDirty();
    }
    ShadeType GetShadeType() const { return shadeType_; }
    void SetShadeType(ShadeType t) {
        shadeType_ = t;
        MarkGeometryDirty();
    }

    // Start runs in the frame loop, so the chart takes part in it (a template's values show from the start).
    void Start() override { RebuildSubRadar(); }

    void SetRadarData(float p1, float p2, float p3, float p4, float p5);
    // The value chart shows the current values at the current side length (a warning when there is none).
    void RebuildSubRadar();

    static void Register(ComponentRegistry& registry);

protected:
    bool PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& why) override;

private:
    float edges_ = 100.0f;
    ShadeType shadeType_ = ShadeType::Pentagon;
};

} // namespace lumbera
