#pragma once

#include "app/RunOptions.h"
#include "backends/SdlWindow.h"
#include "engine/ui/PointerSource.h"

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace lumbera {

class DesktopScreenKeyboard;
class Engine;

// A desktop window's size in the coordinates of its events.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// The window that shows a screen at a scale (window pixels per screen pixel): each side rounded, at least 1;
// a side too large for an int reads as the largest int.
WindowSize WindowSizeFor(ScreenSize screen, double scale);
// The screen a window of that size shows at the scale, each side rounded and at least 1.
ScreenSize ScreenSizeFor(WindowSize window, double scale);

// Turns a desktop window's events into the engine's, in the pointer input pass: the left button and the mouse
// are the touch (pointer 0), the wheel scrolls what is under the pointer, typed text goes to TextInput, a new
// window size becomes the screen size (the canvases and the window manager's screen ratio follow) and closing
// the window asks the engine to quit. While the on-screen keyboard has an entry open, typed text and the
// Return, Escape and Backspace keys go to it instead.
class WindowInput : public PointerSource {
public:
    using Pump = std::function<void(std::vector<WindowEvent>&)>;
    WindowInput(Engine& engine, WindowSize window, double scale, Pump pump);

    // The keyboard that takes typing while it shows (null: none); it outlives this input.
    void SetScreenKeyboard(DesktopScreenKeyboard* keyboard) { keyboard_ = keyboard; }

    void Poll(std::vector<PointerAction>& out) override;
    void Handle(const WindowEvent& event, std::vector<PointerAction>& out);
    // A point of the window (pixels from its top-left, y down) in screen pixels from the bottom-left, at the
    // centre of the window pixel.
    glm::vec2 ToScreen(int x, int y) const;

private:
    void Resize(WindowSize window);

    Engine& engine_;
    WindowSize window_;
    double scale_;
    Pump pump_;
    std::vector<WindowEvent> events_;
    glm::vec2 pointer_{0.0f}; // where the wheel scrolls
    DesktopScreenKeyboard* keyboard_ = nullptr;
};

} // namespace lumbera
