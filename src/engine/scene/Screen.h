#pragma once

#include "engine/scene/RectTransform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumbera {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// The orientations an automatically rotating screen may turn to.
struct AutoRotationTargets {
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;

    friend bool operator==(const AutoRotationTargets&, const AutoRotationTargets&) = default;
};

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
    // The orientation only matters to a device that turns; the size above stays as it is.
    ScreenOrientation Orientation() const { return orientation_; }
    void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
    const AutoRotationTargets& AutoRotateTo() const { return autoRotateTo_; }
    void SetAutoRotateTo(const AutoRotationTargets& targets) { autoRotateTo_ = targets; }

    // Grows on every change, so the canvases know when to adapt again.
    uint64_t Generation() const { return generation_; }
    // Listeners run on every change, in the order added (the UI system refits the canvases at once, so
    // rectangles read right after are current).
    uint64_t AddChangeListener(std::function<void()> listener) {
        listeners_.push_back({++nextListener_, std::move(listener)});
        return nextListener_;
    }
    void RemoveChangeListener(uint64_t id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }

private:
    struct Listener {
        uint64_t id;
        std::function<void()> run;
    };
    void Changed() {
        ++generation_;
        // On a copy: a listener may add or remove listeners.
        const std::vector<Listener> listeners = listeners_;
        for (const Listener& l : listeners) l.run();
    }
    std::vector<Listener> listeners_;
    uint64_t nextListener_ = 0;
    int width_ = 720;
    int height_ = 1280;
    std::optional<Rect> safeArea_;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    AutoRotationTargets autoRotateTo_;
    uint64_t generation_ = 0;
};

} // namespace lumbera
