#pragma once

#include "platform_if/ImageCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumbera {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct RgbaColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const RgbaColor&) const = default;
};

// One corner of a quad. x and y are framebuffer pixels from the bottom-left corner (the screen's convention);
// z is the depth in clip space (-1 nearest, 1 farthest), used when the draw tests depth. The colour tints the
// texture; u and v run right and down from the texture image's top-left corner (its first row). lu and lv place
// the vertex in the draw's light map the same way (unused without one).
struct RenderVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    RgbaColor color{};
    float u = 0;
    float v = 0;
    float lu = 0;
    float lv = 0;
};

// A texture the device holds; the default handle is "none", which draws as white.
struct TextureHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// An off-screen target the device holds (a colour texture and, when asked, a depth buffer); the default
// handle is "none", which stands for the frame itself.
struct RenderTargetHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RenderTargetHandle&) const = default;
};

enum class BlendMode {
    Opaque,   // the source replaces what is there
    Alpha,    // source over destination by the source's alpha
    Additive, // source times its alpha added to destination (glows, sparks)
};

// A rectangle in framebuffer pixels from the bottom-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// How a run of quads is drawn. Consecutive submissions with equal states share one draw call.
struct DrawState {
    TextureHandle texture{};
    TextureHandle lightmap{}; // multiplies the colour by its own (none: white, so nothing changes)
    BlendMode blend = BlendMode::Alpha;
    std::optional<PixelRect> clip{}; // pixels outside it are left alone; none: the whole frame
    bool depthTest = false;          // test depth (scene geometry); canvases draw without
    bool depthWrite = true;          // with depthTest: also write it (see-through geometry tests only)
    bool repeat = false;             // UVs outside 0..1 tile the texture instead of stretching its edge
    bool operator==(const DrawState&) const = default;
};

// Draws batched, textured, tinted quads into a frame and reads the frame back. One frame runs Begin, any
// number of DrawQuads, End; ReadPixels then gives the finished frame. Implementations throw nothing: a call
// that cannot do its work returns false (or an empty result) and puts the reason in why.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    // Starts a frame of that size (the framebuffer follows it), cleared to the colour and the farthest depth.
    virtual bool Begin(int width, int height, RgbaColor clear, std::string& why) = 0;
    // Quads of four corners each, in order around the quad, either way round and from any corner
    // (such as bottom-left, bottom-right, top-right, top-left). A vertex count that is not a multiple of four, an
    // unknown texture or a call outside a frame draws nothing.
    virtual bool DrawQuads(const DrawState& state, std::span<const RenderVertex> vertices, std::string& why) = 0;
    // Triangles of three indices each into vertices. An index count that is not a multiple of three, an index
    // past the vertices, an unknown texture or a call outside a frame draws nothing.
    virtual bool DrawTriangles(const DrawState& state, std::span<const RenderVertex> vertices,
                               std::span<const uint32_t> indices, std::string& why) = 0;
    // Clears the colour (when given) and the depth (when asked) of what is drawn into, within the rectangle
    // (none: all of it). Outside a frame it does nothing and says so.
    virtual bool Clear(std::optional<RgbaColor> color, bool depth, std::optional<PixelRect> rect, std::string& why) = 0;
    // Flushes the frame's last batch.
    virtual void End() = 0;
    // The last finished frame (or the current one so far), rows from the top; empty before the first frame.
    virtual PixelImage ReadPixels() = 0;
    // Draw calls the current (or last) frame has issued so far.
    virtual int DrawCalls() const = 0;
    // What draws, for logs ("llvmpipe (LLVM 15.0.6, 256 bits)").
    virtual std::string RendererName() const = 0;

    // Textures from RGBA8 images. Create gives the none handle when it fails. Update may change the size;
    // draws submitted before it keep the old pixels. Destroying the none handle or an unknown one does nothing.
    virtual TextureHandle CreateTexture(const PixelImage& image, std::string& why) = 0;
    virtual bool UpdateTexture(TextureHandle texture, const PixelImage& image, std::string& why) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // Replaces the part of a texture at x, y (from its top-left, as image rows go) with the image, which must
    // lie inside it; as with Update, draws submitted before keep the old pixels.
    virtual bool UpdateTextureRegion(TextureHandle texture, int x, int y, const PixelImage& image,
                                     std::string& why) = 0;

    // Render targets: width x height RGBA8 with a depth buffer when depth is set; the none handle when it
    // fails. Within a frame, SetRenderTarget sends the draws that follow into the target (its pixels counted
    // from its bottom-left corner, as the frame's) until it is set back to none; the frame's own contents are
    // kept meanwhile. A target's texture draws like any other texture, rows from the top of what was drawn.
    // Destroying the target (or the none handle, or an unknown one) also removes its texture; a frame that was
    // drawing into it goes back to the frame.
    virtual RenderTargetHandle CreateRenderTarget(int width, int height, bool depth, std::string& why) = 0;
    virtual TextureHandle RenderTargetTexture(RenderTargetHandle target) const = 0;
    virtual bool SetRenderTarget(RenderTargetHandle target, std::string& why) = 0;
    virtual void DestroyRenderTarget(RenderTargetHandle target) = 0;
};

} // namespace lumbera
