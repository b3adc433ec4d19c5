#pragma once

#include "platform_if/RenderDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace lumbera {

class Camera;
class Engine;
class Texture;

// Draws the scene's sprites into the device's current frame through each enabled camera that draws to the
// screen, in ascending camera depth: the camera's pixel rectangle is first cleared to its background colour
// when its clear flags ask for a colour, then every sprite whose layer it sees is drawn as a quad projected by
// its view-projection, back to front (sorting layer, sorting order, then distance along the camera's forward
// axis, farthest first), alpha blended and clipped to the rectangle. Cameras with a target texture are left
// out: they draw into no frame of this device.
class SceneDrawer {
public:
    using TextureLookup = std::function<TextureHandle(const Texture&)>;

    SceneDrawer(IRenderDevice& device, TextureLookup textures) : device_(device), textures_(std::move(textures)) {}

    // Within a frame the device has begun; false with the reason when the device fails.
    bool DrawCameras(Engine& engine, std::string& why);

private:
    bool DrawCamera(Engine& engine, const Camera& camera, std::string& why);

    IRenderDevice& device_;
    TextureLookup textures_;
    std::vector<RenderVertex> quad_;
};

} // namespace lumbera
