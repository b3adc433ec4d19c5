#pragma once

#include "app/RunOptions.h"
#include "platform_if/ScreenPixels.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumbera {

class Engine;
class FrameDrawer;
class IRenderDevice;

// A headless run's drawing: frames drawn at the screen's size into an off-screen framebuffer when something asks
// for them: PNG files (the last frame at quit, every Nth frame of a series) and screen captures (it is the
// engine's drawn screen). The drawing device opens at start when screenshots are asked for, else at the first
// capture; when it cannot open, one line on stderr says so and the run goes on undrawn. It must outlive the engine.
class Screenshots : public IScreenPixels {
public:
    Screenshots(Engine& engine, const RunOptions& options);
    ~Screenshots() override;
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    // After each frame, numbered from 1.
    void AfterFrame(int64_t frame);
    // Before the quit sequence: the last frame.
    void AtQuit();

    PixelImage Read(std::string& why) override;

private:
    // Opens the device on first use; false when it cannot (said once).
    bool EnsureDevice(std::string& why);
    // Draws the frame as it stands and writes it; a failure is logged with the file and the reason.
    void Write(const std::string& path);

    Engine& engine_;
    std::string last_;
    std::optional<ScreenshotSeries> series_;
    std::unique_ptr<IRenderDevice> device_;
    std::unique_ptr<FrameDrawer> frames_;
    std::string noDevice_; // why the device did not open, once tried
};

} // namespace lumbera
