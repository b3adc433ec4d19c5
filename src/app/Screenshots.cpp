/*
 * Draws engine frames through a window's device or a headless one, and hands the pixels to the
 * window, to PNG files or to screen captures. DrawFrame is the common step: it remembers which
 * frame was drawn, so showing, saving and capturing the same frame share one drawing. Callers make
 * sure a device exists first, because the frame drawer is created together with it.
 */
#include "app/Screenshots.h"

#include "app/DesktopWindow.h"
#include "backends/Gles3RenderDevice.h"
#include "engine/draw/FrameDrawer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "platform_if/ImageCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lumbera {

Screenshots::Screenshots(Engine& engine, const RunOptions& options, DesktopWindow* window)
    : engine_(engine), last_(options.screenshot), series_(options.screenshotSeries), window_(window) {
    engine_.GetServices().screenPixels.Wire(*this);
    if (window_) {
        device_ = &window_->Device();
        frames_ = std::make_unique<FrameDrawer>(*device_);
        engine_.GetLog().Info("Drawing in a window with " + device_->RendererName());
        return;
    }
    std::string why;
    // The reason is dropped here because EnsureDevice has already printed it; the run carries on
    // either way.
    if (!last_.empty() || series_ || options.window) EnsureDevice(why);
}

Screenshots::~Screenshots() = default;

bool Screenshots::EnsureDevice(std::string& why) {
    if (device_) return true;
    // noDevice_ doubles as the record of a failed attempt: once it has text, later calls skip the
    // opening and only report the reason.
    if (noDevice_.empty()) {
        const Screen& screen = engine_.Singleton<Screen>();
        ownDevice_ = OpenHeadlessRenderDevice(screen.Width(), screen.Height(), noDevice_);
        if (ownDevice_) {
            device_ = ownDevice_.get();
            frames_ = std::make_unique<FrameDrawer>(*device_);
            engine_.GetLog().Info("Drawing headless with " + device_->RendererName());
            return true;
        }
        // An empty reason would look like a device not yet tried, and the opening and its message
        // would repeat.
        if (noDevice_.empty()) noDevice_ = "the drawing device did not open";
        std::fprintf(stderr, "lumbera: no OpenGL ES for drawing: %s; running undrawn\n", noDevice_.c_str());
    }
    why = "nothing is drawn in this run (no OpenGL ES: " + noDevice_ + ")";
    return false;
}

bool Screenshots::DrawFrame(bool again, std::string& why) {
    // Compares frame counts, so a series screenshot in a window reuses what Show has just drawn.
    // AtQuit passes again to get past this.
    if (!again && frames_->DrawnFrame() == engine_.GetTime().frameCount) return true;
    const Screen& screen = engine_.Singleton<Screen>();
    if (!frames_->Draw(engine_, why)) return false;
    drawnWidth_ = screen.Width();
    drawnHeight_ = screen.Height();
    return true;
}

void Screenshots::AfterFrame(int64_t frame) {
    if (window_) Show();
    if (!series_ || frame % series_->every != 0) return;
    char name[32];
    // The number is padded to six digits so that names sort in frame order: with every 60,
    // frame-000060.png comes before frame-000120.png.
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    Write((std::filesystem::path(series_->dir) / name).string(), false);
}

void Screenshots::AtQuit() {
    // Queued events may have changed the scene since the frame was drawn.
    if (!last_.empty()) Write(last_, true);
}

void Screenshots::Show() {
    std::string why;
    if (DrawFrame(false, why) && window_->Present(why)) {
        showFailed_.clear();
        return;
    }
    // A lasting failure would otherwise log the same line each frame. A successful show clears the
    // stored text, so a later failure is logged again.
    if (why == showFailed_) return;
    showFailed_ = why;
    engine_.GetLog().Error("Cannot show the frame in the window: " + why);
}

PixelImage Screenshots::Read(std::string& why) {
    if (!EnsureDevice(why)) return {};
    const Screen& screen = engine_.Singleton<Screen>();
    // In a window the pixels last drawn are good enough even if the frame count has moved on, but
    // not after the screen changed size.
    const bool shown =
        window_ && frames_->DrawnFrame() >= 0 && drawnWidth_ == screen.Width() && drawnHeight_ == screen.Height();
    if (!shown && !DrawFrame(false, why)) return {};
    return device_->ReadPixels();
}

void Screenshots::Write(const std::string& path, bool again) {
    std::string why;
    if (!device_) return; // said once when the device did not open
    if (!DrawFrame(again, why)) {
        engine_.GetLog().Error("Cannot draw screenshot '" + path + "': " + why);
        return;
    }
    ImageEncodeResult png = engine_.GetServices().imageCodec.Get().EncodePng(device_->ReadPixels());
    if (!png.Ok()) {
        engine_.GetLog().Error("Cannot encode screenshot '" + path + "': " + png.error);
        return;
    }
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches errors that appear only
    // then, such as a full disk.
    out.close();
    // A folder that could not be created shows up here as a failed stream, and ec then supplies
    // the more exact reason.
    if (!out) engine_.GetLog().Error("Cannot write screenshot '" + path + "': " + (ec ? ec.message() : "write failed"));
}

} // namespace lumbera
