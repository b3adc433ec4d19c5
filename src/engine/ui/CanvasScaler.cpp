/*
 * Turns a screen size into a canvas scale factor, and asks the UI system, if there is one, to fit
 * its canvases again.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

void CanvasScaler::Refit() {
    if (auto* ui = GetEngine().FindSingleton<UiSystem>()) ui->FitCanvases();
}

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScaleFactor_ > 0 ? constantScaleFactor_ : 1.0f;
    if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    const float byWidth = screenWidth / referenceResolution_.x;
    const float byHeight = screenHeight / referenceResolution_.y;
    switch (matchMode_) {
    case ScreenMatchMode::Expand:
        return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
        return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Blends the ratios as exponents: a 1440 by 1280 screen against 720 by 1280 gives logs of 1
    // and 0, so a match of 0.5 gives 2^0.5, about 1.41.
    const float logScale = std::log2(byWidth) * (1.0f - match_) + std::log2(byHeight) * match_;
    return std::exp2(logScale);
}

} // namespace lumbera
