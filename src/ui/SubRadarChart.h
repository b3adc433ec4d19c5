#pragma once

#include "engine/ui/MeshGraphic.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <span>

namespace lumbera {

class ComponentRegistry;

// The shapes a radar chart may take; only the pentagon draws.
enum class ShadeType : int32_t { Pentagon = 0, Hexagon = 1 };

// The value polygon over a radar chart: five corners on the lines from the pentagon's centre to its corners at
// the given fractions, filled as a fan around the centre with a vertical blend from bottomColor to topColor.
// Nothing draws before it is given values, nor for a shape other than the pentagon.
class SubRadarChart : public MeshGraphic {
    LUMBERA_TYPE(SubRadarChart, MeshGraphic)
public:
    using MeshGraphic::MeshGraphic;

    ShadeType shadeType = ShadeType::Pentagon;
    glm::vec4 bottomColor{1.0f};
    glm::vec4 topColor{1.0f};
    // Q0, Q2 .. Q6 of the last values (slot 1 unused) in the rectangle's local coordinates, and the colours of
    // the six vertices.
    std::array<glm::vec2, 7> vertPos{};
    std::array<glm::vec4, 6> vertColor{};

    // Takes the five values (bottom-left, bottom-right, upper-right, top, upper-left corner) and the side
    // length, and works out the corners and colours; the geometry is filled again on the next draw. Values are
    // not clamped. Throws std::invalid_argument naming the object unless there are exactly five values.
    void SetRadarVertext(std::span<const float> vertArray, float edges);

    static void Register(ComponentRegistry& registry);

protected:
    bool PopulateMesh(UiMesh& mesh, const Rect& rect, std::string& why) override;

private:
    void Place(const Rect& rect);
    std::array<float, 5> values_{};
    float edges_ = 100.0f;
    bool hasValues_ = false;
};

} // namespace lumbera
