#pragma once

#include "engine/core/ObjectId.h"
#include "engine/scene/Ref.h"
#include "platform_if/FontEngine.h"
#include "platform_if/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumbera {

class DrawList;
class RenderTexture;
class Text;
class Texture;
struct DrawItem;

// Turns a frame's draw list into the drawing device's quads, in drawing order: images (a sprite's texture
// rectangle, white without one), raw images (texture and UV rectangle), texts (each visible line drawn by the
// font engine into a texture, placed by the alignment); tinted with the item's colour, alpha blended, clipped
// by the masks above. GPU textures of texture assets are made on first use and kept by asset id until the
// asset is gone (and refreshed when its pixels change); line textures are kept by text, font, size and style until a
// few frames pass without them.
class CanvasDrawer {
public:
    // Frames a line texture stays cached without being drawn.
    static constexpr int kLineFramesKept = 3;

    explicit CanvasDrawer(IRenderDevice& device) : device_(device) {}
    ~CanvasDrawer();
    CanvasDrawer(const CanvasDrawer&) = delete;
    CanvasDrawer& operator=(const CanvasDrawer&) = delete;

    // What a frame draws under its canvases (the scene), after the clear; false with the reason fails the frame.
    using Underneath = std::function<bool(std::string& why)>;

    // Begins a frame of that size, draws what lies underneath, then the list, and ends the frame; false with the
    // reason when the device fails (a single item that cannot draw is left out and does not fail the frame).
    bool DrawFrame(const DrawList& list, int width, int height, RgbaColor clear, std::string& why,
                   const Underneath& underneath = {});

    // The GPU texture of a texture asset, made on first use and kept (none when the device refused it); for a
    // render texture, its render target's texture.
    TextureHandle TextureOf(const Texture& texture);
    // The render target of a render texture (its size, a depth buffer when it has depth bits), made on first
    // use and kept until the asset is gone; none when the device refused it.
    RenderTargetHandle TargetOf(const RenderTexture& texture);

    size_t CachedTextures() const { return textures_.size(); }
    size_t CachedLines() const { return lines_.size(); }

private:
    struct AssetTexture {
        Ref<const Texture> asset;
        TextureHandle handle;
        uint64_t version = 0; // of the asset's pixels the GPU texture holds
    };
    struct LineTexture {
        TextureHandle handle;
        int width = 0, height = 0;
        int64_t lastFrame = 0;
    };

    bool DrawItemQuad(const DrawItem& item, std::string& why);
    bool DrawText(const DrawItem& item, const Text& text, std::string& why);
    const LineTexture* LineOf(const IFontFace& face, ObjectId font, const std::string& line, int size, FontStyle style);
    void Evict();

    IRenderDevice& device_;
    int64_t frame_ = 0;
    struct AssetTarget {
        Ref<const RenderTexture> asset;
        RenderTargetHandle handle;
    };

    std::unordered_map<ObjectId, AssetTexture> textures_;
    std::unordered_map<ObjectId, AssetTarget> targets_;
    std::unordered_map<std::string, LineTexture> lines_;
    std::vector<RenderVertex> quad_;
};

} // namespace lumbera
