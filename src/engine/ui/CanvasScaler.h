#pragma once

#include "engine/scene/Component.h"

#include <glm/vec2.hpp>

namespace lumbera {

// Works out its canvas's scale factor from the screen: a constant factor, or one that keeps a reference
// resolution, matching the width, the height or a blend of both (on a log scale, so that a screen twice as
// wide and half as high as the reference gives 1 at a blend of 0.5).
class CanvasScaler : public Component {
    LUMBERA_TYPE(CanvasScaler, Component)
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    using Component::Component;

    ScaleMode UiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode m) { Change(scaleMode_, m); }
    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const glm::vec2& r) { Change(referenceResolution_, r); }
    ScreenMatchMode GetScreenMatchMode() const { return matchMode_; }
    void SetScreenMatchMode(ScreenMatchMode m) { Change(matchMode_, m); }
    float MatchWidthOrHeight() const { return match_; }
    // Clamped to [0, 1]; NaN reads as 0 (match width).
    void SetMatchWidthOrHeight(float m) { Change(match_, !(m >= 0) ? 0.0f : (m > 1 ? 1.0f : m)); }
    float ConstantScaleFactor() const { return constantScaleFactor_; }
    void SetConstantScaleFactor(float f) { Change(constantScaleFactor_, f); }
    bool Steps() const override { return false; }
    void OnEnable() override { Refit(); }
    void OnDisable() override { Refit(); }

    // Screen pixels per canvas unit on a screen of that size.
    float ScaleFactorFor(float screenWidth, float screenHeight) const;

    // The enums as the whole numbers templates and scripts store; a number out of range keeps the value.
    int UiScaleModeValue() const { return int(scaleMode_); }
    void SetUiScaleModeValue(int v) {
        if (v >= 0 && v <= int(ScaleMode::ScaleWithScreenSize)) SetUiScaleMode(ScaleMode(v));
    }
    int ScreenMatchModeValue() const { return int(matchMode_); }
    void SetScreenMatchModeValue(int v) {
        if (v >= 0 && v <= int(ScreenMatchMode::Shrink)) SetScreenMatchMode(ScreenMatchMode(v));
    }

private:
    // A change refits the canvas at once, so its rectangle reads right after are current.
    template <class V> void Change(V& field, const V& value) {
        if (field == value) return;
        field = value;
        Refit();
    }
    void Refit();

    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{720.0f, 1280.0f};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    float constantScaleFactor_ = 1.0f;
};

} // namespace lumbera
