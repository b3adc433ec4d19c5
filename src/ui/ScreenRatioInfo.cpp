/*
 * Turns the screen's pixel size into a canvas with one reference side held fixed, and uses the
 * resulting scale to convert pixel insets; before the first Set that scale is 0, so GetRectOffset
 * yields zero offsets.
 */
#include "ui/ScreenRatioInfo.h"

#include "base/NumberText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"

namespace lumbera {

ScreenRatioInfo& ScreenRatioInfo::Of(Engine& engine) { return engine.Singleton<ScreenRatioInfo>(); }

void ScreenRatioInfo::Set(Engine& engine) {
    // The screen keeps its sides at 1 pixel or more, so the ratio is always finite.
    const Screen& screen = engine.Singleton<Screen>();
    ScreenWidth = float(screen.Width());
    ScreenHeight = float(screen.Height());
    ScreenRatio = ScreenWidth / ScreenHeight;
    if (CanvasMatchWidth) {
        CanvasRealWidth = kReferenceWidth;
        // A screen of 1080 x 2160 has ratio 0.5, so the canvas is 720 x 1440 at 720 / 1080 = 0.667
        // units per pixel.
        CanvasRealHeight = kReferenceWidth / ScreenRatio;
        CanvasScaleToScreen = CanvasRealWidth / ScreenWidth;
    } else {
        CanvasRealHeight = kReferenceHeight;
        // The same screen matched by height gives 640 x 1280.
        CanvasRealWidth = ScreenRatio * kReferenceHeight;
        CanvasScaleToScreen = CanvasRealHeight / ScreenHeight;
    }
    engine.GetLog().Info("Canvas.height:" + NumberText(CanvasRealHeight) +
                         ",Canvas.width:" + NumberText(CanvasRealWidth));
}

void ScreenRatioInfo::GetRectOffset(float screenPxOffset, glm::vec2& offsetMin, glm::vec2& offsetMax) const {
    const float k = CanvasScaleToScreen * screenPxOffset;
    offsetMin = {0, k};
    offsetMax = {0, -k};
}

} // namespace lumbera
