#pragma once

#include "engine/ui/DrawList.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class Canvas;
class Engine;
class RectTransform;

// The engine's UI pass. It knows the enabled canvases; for each root canvas (a canvas on a UI rectangle
// with no canvas above it) it sets the scale factor from the canvas scaler and the screen and makes the
// rectangle cover the screen: screen size / scale factor, centred on the screen, scaled by the factor, so
// world space below it is screen pixels from the bottom-left. It then works out every rectangle once per
// frame before drawing; an unchanged frame costs a check of the canvases. Rectangles read in between are
// worked out on demand (see RectTransform), and the screen or a scaler changing refits the canvases at once.
class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& Of(Engine& engine);

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Root canvases in the order they were enabled.
    const std::vector<Canvas*>& RootCanvases();
    static bool IsRootCanvas(const Canvas& canvas);

    // Fits the root canvases to the screen.
    void FitCanvases();
    // FitCanvases, then the rectangles of every canvas tree, when anything moved since the last pass.
    void UpdateLayout();
    // The graphics in drawing order, laid out now.
    const DrawList& BuildDrawList();
    // The topmost graphic that takes a hit at the screen point, with whether the canvas groups above it let
    // it be operated; graphic null when nothing is there.
    struct Hit {
        Graphic* graphic = nullptr;
        bool interactable = false;
    };
    Hit HitTest(const glm::vec2& screenPoint);

    // The centre of a UI rectangle in screen pixels.
    static glm::vec2 ScreenCentre(const RectTransform& rect);

private:
    void Fit(Canvas& canvas);

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> roots_;
    bool rootsDirty_ = true;
    uint64_t laidOut_ = 0;
    uint64_t screenListener_ = 0;
    DrawList drawList_;
};

} // namespace lumbera
