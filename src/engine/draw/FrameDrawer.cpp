/*
 * Nests the scene inside the canvas drawer's frame, as a callback run between the clear and the
 * canvases, and has the scene drawer ask the canvas drawer for textures and render targets, so
 * both use one cache.
 */
#include "engine/draw/FrameDrawer.h"

#include "engine/draw/CanvasDrawer.h"
#include "engine/draw/SceneDrawer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "engine/ui/UiSystem.h"

namespace lumbera {

namespace {
// What shows where no camera clears: the screen before anything is drawn on it.
const RgbaColor kBackground{0, 0, 0, 1};
} // namespace

// The lambdas reach canvas_ through this; canvas_ is declared before scene_, so it is destroyed
// after it.
FrameDrawer::FrameDrawer(IRenderDevice& device)
    : device_(device), canvas_(std::make_unique<CanvasDrawer>(device)),
      scene_(std::make_unique<SceneDrawer>(
          device, [this](const Texture& t) { return canvas_->TextureOf(t); },
          [this](const RenderTexture& t) { return canvas_->TargetOf(t); })) {}

// Defined here because unique_ptr needs the complete drawer types to delete them.
FrameDrawer::~FrameDrawer() = default;

bool FrameDrawer::Draw(Engine& engine, std::string& why) {
    const Screen& screen = engine.Singleton<Screen>();
    auto scene = [this, &engine](std::string& sceneWhy) { return scene_->DrawCameras(engine, sceneWhy); };
    if (!canvas_->DrawFrame(UiSystem::Of(engine).BuildDrawList(), screen.Width(), screen.Height(), kBackground, why,
                            scene))
        return false;
    // Reached only on success, so a failed frame keeps the earlier number.
    drawnFrame_ = engine.GetTime().frameCount;
    return true;
}

} // namespace lumbera
