#pragma once

#include "backends/GlContext.h"
#include "backends/GlShader.h"
#include "platform_if/RenderDevice.h"

#include <GLES3/gl3.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumbera {

// The drawing device on OpenGL ES 3.0, drawing into its own framebuffer object (RGBA8 colour, 24-bit depth),
// or into render targets (framebuffer objects with a texture as colour), with one textured, tinted shader and
// one streaming vertex buffer. Targets are drawn upside down, so their textures keep the top row first as
// uploaded images do. Submissions gather into a batch while
// their state stays the same; a change of state, End, ReadPixels or a change to a texture the batch uses
// draws the batch with one call.
class Gles3RenderDevice : public IRenderDevice {
public:
    // Takes a current context; null with the reason when the device's GL objects cannot be made.
    static std::unique_ptr<Gles3RenderDevice> Create(std::unique_ptr<GlContext> context, int width, int height,
                                                     std::string& why);
    explicit Gles3RenderDevice(std::unique_ptr<GlContext> context);
    ~Gles3RenderDevice() override;
    Gles3RenderDevice(const Gles3RenderDevice&) = delete;
    Gles3RenderDevice& operator=(const Gles3RenderDevice&) = delete;

    bool Begin(int width, int height, RgbaColor clear, std::string& why) override;
    bool DrawQuads(const DrawState& state, std::span<const RenderVertex> vertices, std::string& why) override;
    bool DrawTriangles(const DrawState& state, std::span<const RenderVertex> vertices,
                       std::span<const uint32_t> indices, std::string& why) override;
    bool Clear(std::optional<RgbaColor> color, bool depth, std::optional<PixelRect> rect, std::string& why) override;
    void End() override;
    PixelImage ReadPixels() override;
    int DrawCalls() const override { return drawCalls_; }
    std::string RendererName() const override { return renderer_; }

    // Copies the last finished frame into the context's own framebuffer (a window's back buffer), stretched to
    // width x height; the window then shows it by swapping.
    bool BlitToDefaultFramebuffer(int width, int height, std::string& why);

    TextureHandle CreateTexture(const PixelImage& image, std::string& why) override;
    bool UpdateTexture(TextureHandle texture, const PixelImage& image, std::string& why) override;
    void DestroyTexture(TextureHandle texture) override;
    bool UpdateTextureRegion(TextureHandle texture, int x, int y, const PixelImage& image, std::string& why) override;

    RenderTargetHandle CreateRenderTarget(int width, int height, bool depth, std::string& why) override;
    TextureHandle RenderTargetTexture(RenderTargetHandle target) const override;
    bool SetRenderTarget(RenderTargetHandle target, std::string& why) override;
    void DestroyRenderTarget(RenderTargetHandle target) override;

private:
    struct Target {
        GLuint framebuffer = 0, depth = 0;
        TextureHandle texture;
        int width = 0, height = 0;
    };
    // Binds what draws go into (the current target, else the frame) with its viewport.
    void BindDrawTarget();
    // A rectangle of the caller's pixels as GL's scissor takes it in the current target.
    PixelRect GlRect(const PixelRect& r) const;
    bool KnownTexture(const DrawState& state, const char* what, std::string& why) const;
    // Flushes the batch when the state or the kind of primitive changes.
    void Batch(const DrawState& state, bool triangles);
    bool TargetOwns(TextureHandle texture) const;
    bool Setup(int width, int height, std::string& why);
    bool ResizeFramebuffer(int width, int height, std::string& why);
    bool Upload(GLuint texture, const PixelImage& image, std::string& why);
    bool Current(std::string& why) const;
    void Flush();
    void ApplyState(const DrawState& state);
    void GrowIndices(size_t quads);

    // Destroyed last: every GL object below is deleted while it is current.
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<GlShader> shader_;
    GLint viewportUniform_ = -1, flipUniform_ = -1;
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, triangleIndexBuffer_ = 0;
    GLuint white_ = 0; // what the none texture samples
    GLint maxSize_ = 0;
    int width_ = 0, height_ = 0;
    size_t indexQuads_ = 0; // quads the index buffer holds indices for
    std::unordered_map<uint32_t, GLuint> textures_;
    std::unordered_map<uint32_t, std::pair<int, int>> textureSizes_; // width, height: what a region must fit in
    uint32_t nextTexture_ = 1;
    bool inFrame_ = false, hasFrame_ = false;
    DrawState pending_;
    std::vector<RenderVertex> batch_;
    bool batchTriangles_ = false;         // the batch is indexed triangles (triangleIndices_), not quads
    std::vector<GLuint> triangleIndices_; // into batch_
    std::unordered_map<uint32_t, Target> targets_;
    uint32_t nextTarget_ = 1;
    RenderTargetHandle current_; // where draws go; none: the frame
    int drawCalls_ = 0;
    std::string renderer_;
};

// A device that draws into an off-screen framebuffer through EGL's surfaceless platform: no window, no display
// server (Mesa's software rasteriser where there is no GPU). Null, with one line saying why, when the machine
// offers no OpenGL ES 3.
std::unique_ptr<IRenderDevice> OpenHeadlessRenderDevice(int width, int height, std::string& why);

} // namespace lumbera
