#pragma once

#include "platform_if/RenderDevice.h"

#include <memory>
#include <string>

namespace lumbera {

class CanvasDrawer;
class Engine;
class SceneDrawer;

// One whole frame of an engine at its screen's size: cleared, the scene through its cameras, then the
// canvases on top. The drawers' caches (textures, text) live as long as it does.
class FrameDrawer {
public:
    explicit FrameDrawer(IRenderDevice& device);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // False with the reason when the device fails; the frame is then not counted as drawn.
    bool Draw(Engine& engine, std::string& why);
    // The engine frame (its time's frame count) last drawn; -1 before the first.
    int64_t DrawnFrame() const { return drawnFrame_; }

    IRenderDevice& Device() { return device_; }
    CanvasDrawer& Canvas() { return *canvas_; }
    SceneDrawer& Scene() { return *scene_; }

private:
    IRenderDevice& device_;
    std::unique_ptr<CanvasDrawer> canvas_;
    std::unique_ptr<SceneDrawer> scene_;
    int64_t drawnFrame_ = -1;
};

} // namespace lumbera
