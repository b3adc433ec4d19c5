#pragma once

#include "backends/GlContext.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace lumbera {

// What happened to a desktop window, in its own coordinates: pixels from its top-left corner, y down.
struct WindowEvent {
    enum class Kind { Close, Resized, ButtonDown, ButtonUp, Motion, Wheel, Text, Key };
    // The keys a text entry answers to (Key).
    enum class EditKey { Return, Escape, Backspace };
    Kind kind = Kind::Motion;
    int x = 0; // the pointer (button and motion events); the new size (Resized)
    int y = 0;
    float wheelX = 0; // lines; y away from the user (scrolling up)
    float wheelY = 0;
    std::string text; // UTF-8 (Text)
    EditKey key = EditKey::Return;
};

// A desktop window through SDL2 with an OpenGL ES 3.0 context. Its mouse buttons other than the left one are
// not reported. Only one per process (SDL's video subsystem is started with it and stopped after it).
class SdlWindow {
public:
    // Null, with the reason, when there is no display to open a window on, or the window cannot be made.
    static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, std::string& why);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The window's context, current on this thread; null with the reason when the window offers no OpenGL ES 3.0.
    // It must go before the window does.
    std::unique_ptr<GlContext> CreateGlContext(std::string& why);
    // The size of the drawable area in its pixels (what a frame is stretched to).
    void DrawableSize(int& width, int& height) const;
    // The size in the coordinates of its events.
    void Size(int& width, int& height) const;
    // Shows what was drawn into the context's framebuffer since the last swap.
    void Swap();
    // Appends what happened since the last poll, in order.
    void Poll(std::vector<WindowEvent>& out);

    explicit SdlWindow(SDL_Window* window) : window_(window) {}

private:
    SDL_Window* window_;
};

} // namespace lumbera
