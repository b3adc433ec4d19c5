#pragma once

#include "engine/core/ObjectId.h"
#include "engine/draw/CoveredItems.h"
#include "engine/draw/GlyphAtlas.h"
#include "engine/draw/ImageGeometry.h"
#include "engine/draw/TextPlacement.h"
#include "engine/scene/Ref.h"
#include "platform_if/FontEngine.h"
#include "platform_if/RenderDevice.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {

class DrawList;
class Font;
class Image;
class MeshGraphic;
class RenderTexture;
class Text;
class Texture;
struct DrawItem;

// Turns a frame's draw list into the drawing device's quads, in drawing order: images (simple, sliced by the
// sprite's border, tiled, or filled; a sprite's texture rectangle, white without one), raw images (texture and
// UV rectangle), custom graphics (their own triangles) and texts, glyph by glyph; tinted with the item's colour, alpha
// blended, clipped by the masks above. Text is rasterised at its size times the scale its rectangle is drawn at, so a
// scaled canvas shows crisp glyphs, into one glyph atlas shared by every text; the atlas also holds the white that
// untextured images draw with, so runs of texts and plain images draw in one call. Items that a later opaque image
// covers completely are left out (a stack of windows costs what its top one does). GPU textures of texture assets are
// made on first use and kept by asset id until the asset is gone (and refreshed when its pixels change).
class CanvasDrawer {
public:
    // Frames a line's layout (its characters' pen positions) stays cached without being drawn.
    static constexpr int kLineFramesKept = 3;

    explicit CanvasDrawer(IRenderDevice& device, int atlasStartSide = GlyphAtlas::kStartSide,
                          int atlasMaxSide = GlyphAtlas::kMaxSide)
        : device_(device), atlas_(atlasStartSide, atlasMaxSide) {}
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
    const GlyphAtlas& Atlas() const { return atlas_; }
    size_t CachedLines() const { return lines_.size(); }

private:
    struct AssetTexture {
        Ref<const Texture> asset;
        TextureHandle handle;
        uint64_t version = 0; // of the asset's pixels the GPU texture holds
        bool opaque = false;  // every pixel of that version has full alpha
    };
    // Whether the item fills every pixel of its rectangle with full alpha.
    bool Opaque(const DrawItem& item);
    bool DrawImage(const DrawItem& item, std::string& why);
    // A custom graphic's triangles through the rectangle's placement, tinted by its state and the groups' alpha.
    bool DrawMesh(const DrawItem& item, const MeshGraphic& mesh, std::string& why);
    bool DrawText(const DrawItem& item, const Text& text, const TextPlacement& place, std::string& why);
    // Rasterises the glyphs a text shows into the atlas before the frame draws, so that one upload serves them.
    void PrepareText(const Text& text, const TextPlacement& place);
    // One line laid out at a pixel size: its characters and their pen positions in pixels, and its width.
    struct LineRun {
        std::vector<std::pair<char32_t, float>> pens;
        float width = 0;
        int64_t lastFrame = 0;
    };
    // The line's run, laid out when it is not cached (rasterising its glyphs into the atlas).
    const LineRun& LayLine(const Font& font, int pixelSize, FontStyle style, std::string_view bytes);
    // The glyph, rasterised into the atlas when missing. When the atlas has to grow or start over for it, what
    // quads_ holds is drawn first with the atlas as it was. Null when the face cannot draw it.
    const AtlasGlyph* GlyphOf(const Font& font, int pixelSize, FontStyle style, char32_t codePoint);
    // Stores the atlas's changes in its texture; false when the device refuses.
    bool SyncAtlas(std::string& why);
    // Draws quads_ with the state, and empties it.
    bool Submit(std::string& why);
    void PutImageQuads(const std::vector<ImageQuad>& quads, glm::vec2 origin, glm::vec2 right, glm::vec2 up,
                       const Rect& uv, RgbaColor color);
    void Evict();

    IRenderDevice& device_;
    GlyphAtlas atlas_;
    TextureHandle atlasTexture_;
    struct AssetTarget {
        Ref<const RenderTexture> asset;
        RenderTargetHandle handle;
    };
    std::unordered_map<ObjectId, AssetTexture> textures_;
    std::unordered_map<ObjectId, AssetTarget> targets_;
    std::vector<RenderVertex> quads_;
    std::vector<RenderVertex> meshVertices_; // of the custom graphic being drawn, kept for its capacity
    DrawState state_;                        // of what quads_ holds
    std::vector<ImageQuad> geometry_;
    std::unordered_map<std::string, LineRun> lines_; // by font, size, style and bytes
    std::string lineKey_;
    int64_t frame_ = 0;
    std::string failure_; // what a draw in the middle of GlyphOf could not do
    CoveredItems covered_;
    // Of the frame's items: covered, the text each one is (null for an image), and where a text's lines go.
    std::vector<bool> hidden_;
    std::vector<const Text*> texts_;
    std::vector<const MeshGraphic*> meshes_;
    std::vector<std::optional<TextPlacement>> placements_;
};

} // namespace lumbera
