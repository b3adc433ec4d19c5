/*
 * Draws the background pentagon and hands the five values to a separate value chart. Values arrive
 * through the registered fields or SetRadarData and rest in vertPosList; RebuildSubRadar passes
 * them on with the side length and marks the value chart for redrawing. PopulateMesh builds only
 * the background and places the labels, so the values play no part in it. The field descriptors at
 * the top are handmade because the values sit in a nested record, not in the component itself.
 */
#include "ui/RadarChart.h"

#include "base/NumberText.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "ui/RadarGeometry.h"

#include <string>

namespace lumbera {

namespace {

// One of the five values, kept in the chart's record.
FieldDescriptor VertField(std::string name, float VertPosition::*member) {
    FieldDescriptor d;
    d.kind = FieldKind::Double;
    // The cast is unchecked and relies on the descriptor being registered for RadarChart alone, as
    // Register does.
    d.get = [member](const Component& c) {
        return FieldValue(double(static_cast<const RadarChart&>(c).vertPosList.*member));
    };
    d.set = [member, name](Component& c, const FieldValue& v) {
        auto& chart = static_cast<RadarChart&>(c);
        // Whole numbers may arrive as integers, so both kinds are taken; anything else is refused
        // and the old value stays.
        if (auto* x = std::get_if<double>(&v))
            chart.vertPosList.*member = float(*x);
        else if (auto* n = std::get_if<int64_t>(&v))
            chart.vertPosList.*member = float(*n);
        else
            RefuseFieldValue(c, "RadarChart", name, FieldKind::Double);
    };
    // Moved only after the setter has captured its own copy; done earlier, the setter would report
    // an empty name.
    d.name = std::move(name);
    return d;
}

// The record's value chart, stored as the object's id.
FieldDescriptor SubChartField(std::string name) {
    FieldDescriptor d;
    d.kind = FieldKind::ObjectRef;
    d.refType = &SubRadarChart::StaticType();
    d.get = [](const Component& c) {
        return FieldValue(ObjectRefValue{static_cast<const RadarChart&>(c).vertPosList.subRaderChart.Id()});
    };
    d.set = [name](Component& c, const FieldValue& v) {
        auto* r = std::get_if<ObjectRefValue>(&v);
        if (!r) return RefuseFieldValue(c, "RadarChart", name, FieldKind::ObjectRef);
        Object* o = ResolveFieldObject(c, r->id);
        // A null object passes this check and leaves the reference empty; only an object of
        // another type is refused.
        if (o && !o->Is<SubRadarChart>()) RefuseFieldObject(c, "RadarChart", name, "SubRadarChart");
        static_cast<RadarChart&>(c).vertPosList.subRaderChart = Ref<SubRadarChart>(Cast<SubRadarChart>(o));
    };
    d.name = std::move(name);
    return d;
}

} // namespace

// Only stores the values; nothing is shown until RebuildSubRadar runs.
void VertPosition::SetSubRadarData(float p1, float p2, float p3, float p4, float p5) {
    vert1 = p1;
    vert2 = p2;
    vert3 = p3;
    vert4 = p4;
    vert5 = p5;
}

bool VertPosition::RebuildSubRadar(float edges) {
    SubRadarChart* chart = subRaderChart.Get();
    if (!chart) return false;
    // The order is the contract with the value chart: vert1 goes in slot 0 and vert5 in slot 4.
    const std::array<float, 5> values{vert1, vert2, vert3, vert4, vert5};
    chart->SetRadarVertext(values, edges);
    chart->MarkGeometryDirty();
    return true;
}

void RadarChart::SetRadarData(float p1, float p2, float p3, float p4, float p5) {
    vertPosList.SetSubRadarData(p1, p2, p3, p4, p5);
    RebuildSubRadar();
}

// This is the only way the side length reaches the value chart, so it is also the call to make
// after SetEdges, which marks just the background.
void RadarChart::RebuildSubRadar() {
    if (!vertPosList.RebuildSubRadar(edges_))
        GetEngine().GetLog().Warning("RadarChart on '" + GetSceneObject().Name() +
                                     "': no value chart (vertPosList.subRaderChart) to show the values");
}

// Each refusal returns before any vertex is added and gives its reason in why.
bool RadarChart::PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& why) {
    if (shadeType_ == ShadeType::Hexagon) {
        why = "the Hexagon shape is not implemented";
        return false;
    }
    if (shadeType_ != ShadeType::Pentagon) {
        why = "unknown shape " + std::to_string(int(shadeType_));
        return false;
    }
    GetEngine().GetLog().Info("初始位置：x: " + NumberText(rect.x) + "  y:" + NumberText(rect.y) +
                              "  height:" + NumberText(rect.height) + "  width:" + NumberText(rect.width));
    // The rectangle gives only the position of P0; the size comes from edges_. With side 100 and
    // P0 at (0, 0), the top P2 is at about (50, 153.9) and P3 at about (-30.9, 95.1), so the shape
    // reaches left of the rectangle's edge.
    vertPos = PentagonCorners({rect.x, rect.y}, edges_);
    const glm::vec4 color = Color();
    // The left half (P0 P1 P2 P3) and the right half (P1 P4 P5 P2), each textured as a half.
    const std::array<size_t, 8> at{0, 1, 2, 3, 1, 4, 5, 2};
    // P1 and P2 appear in both halves with the same coordinates, (0.5, 0) and (0.5, 1), so the
    // texture meets without a break along the middle.
    const std::array<glm::vec2, 8> uv{glm::vec2{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0.5f},
                                      {0.5f, 0},       {1, 0},    {1, 0.5f}, {0.5f, 1}};
    for (size_t i = 0; i < at.size(); ++i) mesh.vertices.push_back({vertPos[at[i]], color, uv[i]});
    // Each half is four vertices split into two triangles: 0 1 2 and 2 3 0, then 4 5 6 and 6 7 4.
    // The indices count from 0, so the mesh must be empty on entry.
    for (uint32_t half : {0u, 4u}) {
        mesh.AddTriangle(half, half + 1, half + 2);
        mesh.AddTriangle(half + 2, half + 3, half);
    }
    // With fewer than five labels none is moved, and those past the fifth are ignored. Corner 1 is
    // left out because it is the middle of the bottom edge, so the labels go bottom-left, top,
    // upper left, bottom-right, upper right.
    if (vertText.size() > 4) {
        const std::array<size_t, 5> corner{0, 2, 3, 4, 5};
        for (size_t i = 0; i < corner.size(); ++i)
            if (Text* label = vertText[i].Get())
                if (auto* r = Cast<RectTransform>(&label->GetSceneObject().GetTransform()))
                    r->SetAnchoredPosition(vertPos[corner[i]]);
    }
    return true;
}

void RadarChart::Register(ComponentRegistry& registry) {
    using R = RadarChart;
    std::vector<FieldDescriptor> fields = Fields<R>()
                                              .Property<&R::Edges, &R::SetEdges>("edges")
                                              .Property<&R::GetShadeType, &R::SetShadeType>("shadeType")
                                              .ReferenceList<&R::vertText>("vertText");
    // The dotted names are plain strings to the registry here; the descriptors do the reaching
    // into vertPosList. Setting these fields redraws nothing, and Start passes the loaded values
    // on.
    fields.push_back(SubChartField("vertPosList.subRaderChart"));
    for (auto [name, member] : {std::pair{"vertPosList.vert1", &VertPosition::vert1},
                                {"vertPosList.vert2", &VertPosition::vert2},
                                {"vertPosList.vert3", &VertPosition::vert3},
                                {"vertPosList.vert4", &VertPosition::vert4},
                                {"vertPosList.vert5", &VertPosition::vert5}})
        fields.push_back(VertField(name, member));
    registry.Register<R>(std::move(fields));
}

} // namespace lumbera
