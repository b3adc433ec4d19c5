/*
 * Drains the window's events on each poll and turns them into pointer actions, typed text, screen
 * sizes and a quit request. Pointer positions are scaled by the ratio of the current screen to the
 * stored window size, so both must follow a resize. The last pointer position outlives a poll
 * because wheel events are reported at it.
 */
#include "app/WindowInput.h"

#include "backends/DesktopScreenKeyboard.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "engine/ui/TextInput.h"
#include "ui/WindowMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lumbera {

namespace {

int RoundedSide(double side) {
    if (!(side >= 1)) return 1; // also NaN
    // Converting a double beyond the range of int is undefined, so such sides are cut off before
    // rounding.
    if (side >= double(INT_MAX)) return INT_MAX;
    return int(std::lround(side));
}

} // namespace

WindowSize WindowSizeFor(ScreenSize screen, double scale) {
    return {RoundedSide(screen.width * scale), RoundedSide(screen.height * scale)};
}

// At scale 1.5 a window side of 1000 gives 666.67, so 667; WindowSizeFor then gives 1000.5, so
// 1001: a round trip can be a pixel off.
ScreenSize ScreenSizeFor(WindowSize window, double scale) {
    return {RoundedSide(window.width / scale), RoundedSide(window.height / scale)};
}

WindowInput::WindowInput(Engine& engine, WindowSize window, double scale, Pump pump)
    : engine_(engine), window_(window), scale_(scale), pump_(std::move(pump)) {}

void WindowInput::Poll(std::vector<PointerAction>& out) {
    events_.clear();
    if (pump_) pump_(events_);
    for (const WindowEvent& e : events_) Handle(e, out);
}

glm::vec2 WindowInput::ToScreen(int x, int y) const {
    const Screen& screen = engine_.Singleton<Screen>();
    const float sx = float(screen.Width()) / float(std::max(window_.width, 1));
    const float sy = float(screen.Height()) / float(std::max(window_.height, 1));
    // With a 200 pixel high window on a 100 pixel high screen, y 0 gives 100 - 0.5 * 0.5 = 99.75,
    // just below the top edge.
    return {(float(x) + 0.5f) * sx, float(screen.Height()) - (float(y) + 0.5f) * sy};
}

void WindowInput::Handle(const WindowEvent& e, std::vector<PointerAction>& out) {
    using Kind = WindowEvent::Kind;
    switch (e.kind) {
    case Kind::Close:
        engine_.RequestQuit(0);
        break;
    case Kind::Resized:
        Resize({e.x, e.y});
        break;
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    case Kind::Motion:
        pointer_ = ToScreen(e.x, e.y);
        out.push_back({e.kind == Kind::ButtonDown ? PointerAction::Kind::Down
                       : e.kind == Kind::ButtonUp ? PointerAction::Kind::Up
                                                  : PointerAction::Kind::Move,
                       pointer_,
                       {},
                       0});
        break;
    case Kind::Wheel:
        out.push_back({PointerAction::Kind::Scroll, pointer_, {e.wheelX, e.wheelY}, 0});
        break;
    case Kind::Text:
        if (keyboard_ && keyboard_->Visible())
            keyboard_->Type(e.text);
        else
            TextInput::Of(engine_).Type(e.text);
        break;
    case Kind::Key:
        // Without an open entry these keys are dropped. With one, a key other than Return and
        // Escape counts as Backspace.
        if (!keyboard_ || !keyboard_->Visible()) break;
        if (e.key == WindowEvent::EditKey::Return)
            keyboard_->Submit();
        else if (e.key == WindowEvent::EditKey::Escape)
            keyboard_->Cancel();
        else
            keyboard_->Backspace();
        break;
    }
}

void WindowInput::Resize(WindowSize window) {
    if (window.width <= 0 || window.height <= 0) return; // a minimised window keeps its screen
    // Stored even when the screen size stays the same, since ToScreen divides by it: at scale 3,
    // windows 900 and 901 wide both show a screen 300 wide.
    window_ = window;
    const ScreenSize size = ScreenSizeFor(window, scale_);
    Screen& screen = engine_.Singleton<Screen>();
    if (size.width == screen.Width() && size.height == screen.Height()) return;
    screen.SetSize(size.width, size.height);
    engine_.GetLog().Info("Window of " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                          ": the screen is " + std::to_string(size.width) + "x" + std::to_string(size.height));
    // The window manager's screen ratio, once set, follows the screen.
    if (WindowMgr* windows = engine_.FindSingleton<WindowMgr>(); windows && windows->m_setScreenRatio)
        windows->SetScreenRatio(true);
}

} // namespace lumbera
