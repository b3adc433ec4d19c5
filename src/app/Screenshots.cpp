#include "app/Screenshots.h"

#include "backends/Gles3RenderDevice.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/draw/SceneDrawer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "engine/ui/UiSystem.h"
#include "platform_if/ImageCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lumbera {

namespace {
const RgbaColor kBackground{0, 0, 0, 1};
} // namespace

std::unique_ptr<Screenshots> Screenshots::Open(Engine& engine, const RunOptions& options) {
    if (options.screenshot.empty() && !options.screenshotSeries) return nullptr;
    const Screen& screen = engine.Singleton<Screen>();
    std::string why;
    std::unique_ptr<IRenderDevice> device = OpenHeadlessRenderDevice(screen.Width(), screen.Height(), why);
    if (!device) {
        std::fprintf(stderr, "lumbera: no OpenGL ES for drawing: %s; running undrawn\n", why.c_str());
        return nullptr;
    }
    return std::make_unique<Screenshots>(engine, options, std::move(device));
}

Screenshots::Screenshots(Engine& engine, const RunOptions& options, std::unique_ptr<IRenderDevice> device)
    : engine_(engine), last_(options.screenshot), series_(options.screenshotSeries), device_(std::move(device)),
      drawer_(std::make_unique<CanvasDrawer>(*device_)),
      scene_(std::make_unique<SceneDrawer>(*device_, [this](const Texture& t) { return drawer_->TextureOf(t); })) {
    engine_.GetServices().drawing.Wire(*device_);
    engine_.GetLog().Info("Drawing headless with " + device_->RendererName());
}

Screenshots::~Screenshots() = default;

void Screenshots::AfterFrame(int64_t frame) {
    if (!series_ || frame % series_->every != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    Write((std::filesystem::path(series_->dir) / name).string());
}

void Screenshots::AtQuit() {
    if (!last_.empty()) Write(last_);
}

void Screenshots::Write(const std::string& path) {
    const Screen& screen = engine_.Singleton<Screen>();
    std::string why;
    auto scene = [this](std::string& sceneWhy) { return scene_->DrawCameras(engine_, sceneWhy); };
    if (!drawer_->DrawFrame(UiSystem::Of(engine_).BuildDrawList(), screen.Width(), screen.Height(), kBackground, why,
                            scene)) {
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
    out.close();
    if (!out) engine_.GetLog().Error("Cannot write screenshot '" + path + "': " + (ec ? ec.message() : "write failed"));
}

} // namespace lumbera
