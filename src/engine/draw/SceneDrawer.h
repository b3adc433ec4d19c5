#pragma once

#include "platform_if/RenderDevice.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

class Camera;
struct MeshData;
class SceneObject;
class Engine;
class LineRenderer;
class MeshRenderer;
class RenderTexture;
class Renderer;
class SkinnedMeshRenderer;
class SpriteRenderer;
class Terrain;
class Texture;
struct Rect;

// Draws the scene into the device's current frame through each enabled camera, in ascending camera depth:
// first the cameras with a target texture, each into its render target, then the cameras that draw to the
// screen. A camera first clears its pixel rectangle as its clear flags say (colour and depth, depth only, or
// nothing, so depth is kept from the camera before), then draws what its culling mask sees: opaque mesh
// renderers with depth test and write, then, back to front (sorting layer, sorting order, then distance along
// the camera's forward axis, farthest first), sprites, see-through meshes and lines, tested against depth but
// not writing it, clipped to the rectangle.
class SceneDrawer {
public:
    using TextureLookup = std::function<TextureHandle(const Texture&)>;
    using TargetLookup = std::function<RenderTargetHandle(const RenderTexture&)>;

    // Without a target lookup, cameras with a target texture draw nothing.
    SceneDrawer(IRenderDevice& device, TextureLookup textures, TargetLookup targets = {})
        : device_(device), textures_(std::move(textures)), targets_(std::move(targets)) {}

    // Within a frame the device has begun; false with the reason when the device fails.
    bool DrawCameras(Engine& engine, std::string& why);

private:
    struct View; // one camera's matrices and pixels
    struct Blended;

    bool DrawCamera(Engine& engine, const Camera& camera, std::string& why);
    bool DrawSprite(const View& view, const SpriteRenderer& r, std::string& why);
    bool DrawMesh(const View& view, MeshRenderer& r, bool blended, std::string& why);
    bool DrawSkinned(const View& view, SkinnedMeshRenderer& r, bool blended, std::string& why);
    bool DrawTerrain(const View& view, const Terrain& t, std::string& why);
    // What a mesh is drawn with: its material's blending, its colour and texture, its part of a light map.
    struct MeshLook;
    // The look of a mesh renderer's (or a skinned one's) first material with its property block.
    static MeshLook LookOf(const Renderer& r);
    bool DrawMeshData(const View& view, const SceneObject& object, const MeshData& data, const MeshLook& look,
                      bool blended, std::string& why);
    bool DrawLine(const View& view, const LineRenderer& r, std::string& why);
    // The renderer's material's texture on the device (none without one).
    TextureHandle DeviceTexture(const Texture* texture);

    IRenderDevice& device_;
    TextureLookup textures_;
    TargetLookup targets_;
    std::vector<RenderVertex> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace lumbera
