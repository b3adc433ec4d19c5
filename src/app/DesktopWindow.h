#pragma once

#include "app/RunOptions.h"

#include <memory>
#include <string>

namespace lumbera {

class DesktopScreenKeyboard;
class Engine;
class Gles3RenderDevice;
class IRenderDevice;
class SdlWindow;

// A run's desktop window: frames are drawn by the same device as headless runs, into its off-screen
// framebuffer, then copied into the window and shown, so read-backs see the finished frame either way. The
// window's mouse, wheel, typing, size and closing reach the engine through its pointer input (see WindowInput).
// It must outlive the engine.
class DesktopWindow {
public:
    // Null with the reason when there is no display, or the window or its OpenGL ES 3.0 cannot be made. The
    // window's typing fills the keyboard's open entry (when there is a keyboard, which outlives the window).
    static std::unique_ptr<DesktopWindow> Open(Engine& engine, const RunOptions& options,
                                               DesktopScreenKeyboard* keyboard, std::string& why);
    DesktopWindow(std::unique_ptr<SdlWindow> window, std::unique_ptr<Gles3RenderDevice> device);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    IRenderDevice& Device();
    // Shows the frame drawn last, stretched over the window.
    bool Present(std::string& why);

private:
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<Gles3RenderDevice> device_; // its context goes before the window
};

} // namespace lumbera
