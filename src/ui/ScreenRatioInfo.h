#pragma once

#include <glm/vec2.hpp>

namespace lumbera {

class Engine;

// The reference canvas of 720 x 1280 units and the values derived from the real screen, one record per engine
// (engine.Singleton<ScreenRatioInfo>()). The values stay until the next Set; scripts may change
// CanvasMatchWidth and ScreenPxOffset before it.
struct ScreenRatioInfo {
    static constexpr float kReferenceWidth = 720;
    static constexpr float kReferenceHeight = 1280;

    float ScreenPxOffset = 0; // screen pixels: inset of the main UI area at top and bottom when matching height
    float ScreenWidth = 0;
    float ScreenHeight = 0;
    float ScreenRatio = 0; // width / height
    bool CanvasMatchWidth = true;
    float CanvasRealWidth = 0; // canvas units
    float CanvasRealHeight = 0;
    float CanvasScaleToScreen = 0; // canvas units per screen pixel

    static ScreenRatioInfo& Of(Engine& engine);

    // Measures the engine's screen, computes the values and logs the canvas size.
    void Set(Engine& engine);
    // The insets of the main UI area, in canvas units, for an inset of screenPxOffset screen pixels.
    void GetRectOffset(float screenPxOffset, glm::vec2& offsetMin, glm::vec2& offsetMax) const;
};

} // namespace lumbera
