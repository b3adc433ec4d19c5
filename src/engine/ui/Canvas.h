#pragma once

#include "engine/scene/Component.h"

#include <cmath>

namespace lumbera {

// The root of a UI tree: its rectangle covers the screen (divided by the scale factor its canvas scaler
// works out), and canvases draw in sorting order, overlay canvases last.
class Canvas : public Component {
    LUMBERA_TYPE(Canvas, Component)
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    using Component::Component;

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    int RenderModeValue() const { return int(renderMode_); }
    // A number out of range keeps the mode.
    void SetRenderModeValue(int v) {
        if (v >= 0 && v <= int(RenderMode::WorldSpace)) renderMode_ = RenderMode(v);
    }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }
    // Screen pixels per canvas unit; the canvas scaler sets it.
    float ScaleFactor() const { return scaleFactor_; }
    // Anything but a finite factor above 0 reads as 1.
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 && std::isfinite(f) ? f : 1.0f; }
    bool Steps() const override { return false; }
    // An enabled canvas is known to the engine's UI system, which lays it out and draws it.
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.0f;
};

} // namespace lumbera
