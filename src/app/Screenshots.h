#pragma once

#include "app/RunOptions.h"
#include "platform_if/ScreenPixels.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumbera {

class DesktopWindow;
class Engine;
class FrameDrawer;
class IRenderDevice;

// A run's drawing, and the engine's drawn screen (screen captures read it). In a window every frame is drawn
// and shown. Headless, frames are drawn at the screen's size into an off-screen framebuffer when something asks
// for them; that device opens at start when screenshots or a window were asked for, else at the first capture,
// and when it cannot open, one line on stderr says so and the run goes on undrawn. Either way PNG files can be
// written: the last frame at quit, every Nth frame of a series. It must outlive the engine; the window, when
// there is one, must outlive it.
class Screenshots : public IScreenPixels {
public:
    Screenshots(Engine& engine, const RunOptions& options, DesktopWindow* window = nullptr);
    ~Screenshots() override;
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    // After each frame, numbered from 1.
    void AfterFrame(int64_t frame);
    // Before the quit sequence: the last frame.
    void AtQuit();

    // Headless: the present frame. In a window: the frame last shown (drawn first when there is none yet at the
    // screen's size).
    PixelImage Read(std::string& why) override;

private:
    // Opens the device on first use; false when it cannot (said once).
    bool EnsureDevice(std::string& why);
    // Draws the engine as it stands, unless this frame was drawn already and again is false.
    bool DrawFrame(bool again, std::string& why);
    // Draws (when again) and writes the frame; a failure is logged with the file and the reason.
    void Write(const std::string& path, bool again);
    // Draws the frame and shows it in the window; a failure is logged when it differs from the last one.
    void Show();

    Engine& engine_;
    std::string last_;
    std::optional<ScreenshotSeries> series_;
    DesktopWindow* window_;
    std::unique_ptr<IRenderDevice> ownDevice_; // headless only
    IRenderDevice* device_ = nullptr;
    std::unique_ptr<FrameDrawer> frames_;
    int drawnWidth_ = 0, drawnHeight_ = 0; // the screen's size at the last draw
    std::string noDevice_;                 // why the device did not open, once tried
    std::string showFailed_;               // the last failure to show a frame
};

} // namespace lumbera
