#pragma once

#include "app/RunOptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumbera {

class CanvasDrawer;
class Engine;
class SceneDrawer;
class IRenderDevice;

// A headless run's drawing: the scene's sprites through its cameras, then the canvases, drawn at the screen's size into
// an off-screen framebuffer and written as PNG files, the last frame at quit and every Nth frame of a series. It owns
// the drawing device (wired into the engine's services) and so must outlive the engine.
class Screenshots {
public:
    // Null when the options ask for no screenshot, or when no OpenGL ES device opens: then one line on stderr
    // says so and the run goes on undrawn.
    static std::unique_ptr<Screenshots> Open(Engine& engine, const RunOptions& options);
    Screenshots(Engine& engine, const RunOptions& options, std::unique_ptr<IRenderDevice> device);
    ~Screenshots();
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    // After each frame, numbered from 1.
    void AfterFrame(int64_t frame);
    // Before the quit sequence: the last frame.
    void AtQuit();

private:
    // Draws the frame as it stands and writes it; a failure is logged with the file and the reason.
    void Write(const std::string& path);

    Engine& engine_;
    std::string last_;
    std::optional<ScreenshotSeries> series_;
    std::unique_ptr<IRenderDevice> device_;
    std::unique_ptr<CanvasDrawer> drawer_;
    std::unique_ptr<SceneDrawer> scene_;
};

} // namespace lumbera
