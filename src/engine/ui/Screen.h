#pragma once

#include "engine/scene/RectTransform.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace lumbera {

// The screen the canvases adapt to, in pixels (the desktop window, a headless run's --screen, or a test's
// choice). The safe area is the part not covered by notches and bars; none means the whole screen.
class Screen {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        Changed();
    }
    Rect SafeArea() const { return safeArea_ ? *safeArea_ : Rect{0, 0, float(width_), float(height_)}; }
    void SetSafeArea(std::optional<Rect> area) {
        safeArea_ = area;
        Changed();
    }
    // Grows on every change, so the canvases know when to adapt again.
    uint64_t Generation() const { return generation_; }
    // Runs on every change (the UI system adapts the canvases at once, so rectangles read right after are
    // current).
    void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void Changed() {
        ++generation_;
        if (listener_) listener_();
    }
    std::function<void()> listener_;
    int width_ = 720;
    int height_ = 1280;
    std::optional<Rect> safeArea_;
    uint64_t generation_ = 0;
};

} // namespace lumbera
