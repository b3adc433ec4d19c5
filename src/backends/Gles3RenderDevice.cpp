/*
 * Draws batched quads and triangles with OpenGL ES 3 into an off-screen frame or into render
 * targets. Begin opens a frame; draw calls are checked, then their vertices collect in batch_ for
 * as long as the state and the kind of primitive stay the same, and Flush sends them as one draw.
 * Changing the target, clearing, reading back and altering or deleting a queued texture flush
 * first, which keeps the order of the calls. Surfaces are stored with their top row first, which
 * the shader's flip, GlRect and the final blit all take into account.
 */
#include "backends/Gles3RenderDevice.h"

#include "backends/EglHeadlessContext.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lumbera {
namespace {

// Three position, four colour and two pairs of texture coordinates make 11; a field added to
// RenderVertex needs its own attribute in Setup and in the shader.
static_assert(sizeof(RenderVertex) == 11 * sizeof(float), "the vertex layout below reads tightly packed floats");

// Positions are in pixels with y upwards. In an 800x600 viewport, (200, 150) becomes (-0.5, -0.5)
// and, with the flip of -1, (-0.5, 0.5). A vertex at y = 600 thus lands at -1, on the edge of the
// first stored row.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aLightUv;
uniform vec2 uViewport;
uniform float uFlipY; // -1: drawn upside down, so the first row read back or sampled is the top of what was drawn
out vec4 vColor;
out vec2 vUv;
out vec2 vLightUv;
void main() {
    vec2 ndc = aPosition.xy / uViewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * uFlipY, aPosition.z, 1.0);
    vColor = aColor;
    vUv = aUv;
    vLightUv = aLightUv;
}
)";

// The light map scales colour only; alpha comes from the texture and the vertex colour alone.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform sampler2D uLightmap; // white when the draw has no light map
in vec4 vColor;
in vec2 vUv;
in vec2 vLightUv;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor * vec4(texture(uLightmap, vLightUv).rgb, 1.0);
}
)";

std::string GlErrorText(GLenum error) {
    switch (error) {
    case GL_OUT_OF_MEMORY:
        return "out of graphics memory";
    case GL_INVALID_VALUE:
        return "invalid value";
    default:
        return "GL error " + std::to_string(unsigned(error));
    }
}

// Forgets errors of earlier calls, so the next check reports only its own step's.
void ClearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

std::unique_ptr<IRenderDevice> OpenHeadlessRenderDevice(int width, int height, std::string& why) {
    auto context = EglHeadlessContext::Open(why);
    if (!context) return nullptr;
    auto device = Gles3RenderDevice::Create(std::move(context), width, height, why);
    if (!device) why = "headless OpenGL ES: " + why;
    return device;
}

// Setup does not make the context current, so the caller must hand over one that already is on
// this thread. If Setup fails, the device, and with it the context, is destroyed before this
// returns.
std::unique_ptr<Gles3RenderDevice> Gles3RenderDevice::Create(std::unique_ptr<GlContext> context, int width, int height,
                                                             std::string& why) {
    auto device = std::make_unique<Gles3RenderDevice>(std::move(context));
    if (!device->Setup(width, height, why)) return nullptr;
    return device;
}

Gles3RenderDevice::Gles3RenderDevice(std::unique_ptr<GlContext> context) : context_(std::move(context)) {}

// The deletions need the context current, and the shader is reset here by hand because its
// destructor calls GL too. Textures of render targets are also listed in textures_, so the second
// loop deletes them.
Gles3RenderDevice::~Gles3RenderDevice() {
    if (!context_ || !context_->MakeCurrent()) return;
    for (const auto& [id, target] : targets_) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteRenderbuffers(1, &target.depth);
    }
    for (const auto& [id, texture] : textures_) glDeleteTextures(1, &texture);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &triangleIndexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    shader_.reset();
}

bool Gles3RenderDevice::Setup(int width, int height, std::string& why) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!renderer || !version) {
        why = "the context answers no GL_RENDERER";
        return false;
    }
    renderer_ = renderer;
    // Eleven characters cover the major version but not the minor one: "OpenGL ES 3.2" passes,
    // "OpenGL ES 2.0" does not.
    if (std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        why = std::string("the context is '") + version + "', not OpenGL ES 3";
        return false;
    }
    shader_ = std::make_unique<GlShader>(kVertexShader, kFragmentShader, why);
    if (!shader_->Valid()) return false;
    viewportUniform_ = shader_->Uniform("uViewport");
    flipUniform_ = shader_->Uniform("uFlipY");
    glUseProgram(shader_->Program());
    glUniform1f(flipUniform_, -1.0f); // the frame is drawn upside down (see BindDrawTarget)
    // The samplers are tied to texture units 0 and 1 once; ApplyState must bind to the same units.
    glUniform1i(shader_->Uniform("uTexture"), 0);
    glUniform1i(shader_->Uniform("uLightmap"), 1);

    GLint maxTexture = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // A render target pairs a texture with a depth renderbuffer of the same size, so the smaller
    // limit holds for both. It has to be known before ResizeFramebuffer and Upload, which check
    // against it.
    maxSize_ = std::min(maxTexture, maxRenderbuffer);

    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    if (!ResizeFramebuffer(width, height, why)) return false;

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glGenBuffers(1, &triangleIndexBuffer_);
    // Bound before the attribute pointers are set, since each pointer call records the array
    // buffer bound at that moment. The last argument of those calls is a byte offset into that
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_); // kept in the vertex array
    const auto stride = GLsizei(sizeof(RenderVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, lu)));

    // One white pixel takes the place of a missing texture or light map: multiplying by it changes
    // nothing, so one shader serves every draw.
    glGenTextures(1, &white_);
    PixelImage white{1, 1, {255, 255, 255, 255}};
    return Upload(white_, white, why);
}

bool Gles3RenderDevice::ResizeFramebuffer(int width, int height, std::string& why) {
    if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_) {
        why = "frame size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
              std::to_string(maxSize_);
        return false;
    }
    // An unchanged size keeps its storage, so repeated frames allocate nothing here. After a
    // failed resize the stored size is 0x0, which no accepted request equals, so the next one
    // cannot stop at this line.
    if (width == width_ && height == height_) return true;
    ClearGlErrors();
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (GLenum error = glGetError(); error != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
        why = "framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be made (" +
              (error != GL_NO_ERROR ? GlErrorText(error) : "status " + std::to_string(status)) + ")";
        width_ = height_ = 0; // storage is in an unknown state: the next frame allocates again
        hasFrame_ = false;
        return false;
    }
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    return true;
}

bool Gles3RenderDevice::Current(std::string& why) const {
    if (context_->MakeCurrent()) return true;
    why = "the device's GL context cannot be made current on this thread";
    return false;
}

bool Gles3RenderDevice::Begin(int width, int height, RgbaColor clear, std::string& why) {
    if (!Current(why)) return false;
    // A frame left open is ended first, so its queued vertices are drawn before the buffers may be
    // resized.
    if (inFrame_) End();
    if (!ResizeFramebuffer(width, height, why)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The clear covers the whole frame, whatever the last draw left of scissor and depth writes.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(shader_->Program());
    glUniform2f(viewportUniform_, float(width), float(height));
    glUniform1f(flipUniform_, -1.0f);
    current_ = {};
    drawCalls_ = 0;
    batch_.clear();
    triangleIndices_.clear();
    // hasFrame_ outlasts End, which lets ReadPixels and the blit work on the finished frame.
    inFrame_ = hasFrame_ = true;
    return true;
}

// The arguments are checked here because the drawing happens later, in Flush, which has no way to
// report an error. Vertices come four per quad in order around it; the shared index buffer splits
// them into triangles 0-1-2 and 0-2-3.
bool Gles3RenderDevice::DrawQuads(const DrawState& state, std::span<const RenderVertex> vertices, std::string& why) {
    if (!inFrame_) {
        why = "DrawQuads outside a frame (Begin first)";
        return false;
    }
    if (vertices.size() % 4 != 0) {
        why = "DrawQuads got " + std::to_string(vertices.size()) + " vertices, not four per quad";
        return false;
    }
    if (!KnownTexture(state, "DrawQuads", why)) return false;
    if (vertices.empty()) return true;
    Batch(state, false);
    batch_.insert(batch_.end(), vertices.begin(), vertices.end());
    return true;
}

// A null handle passes and means the white texture. Other ids must exist, since ApplyState looks
// them up with at(), which throws for an unknown one.
bool Gles3RenderDevice::KnownTexture(const DrawState& state, const char* what, std::string& why) const {
    for (const TextureHandle t : {state.texture, state.lightmap}) {
        if (!t || textures_.contains(t.id)) continue;
        why = std::string(what) + " names texture " + std::to_string(t.id) + ", which the device does not hold";
        return false;
    }
    return true;
}

// Must run before the new vertices are appended. The old batch is flushed while pending_ and
// batchTriangles_ still describe it. Two quad calls with equal state share a draw, while a
// triangle call after a quad call starts a new one.
void Gles3RenderDevice::Batch(const DrawState& state, bool triangles) {
    if (!batch_.empty() && (!(state == pending_) || batchTriangles_ != triangles)) Flush();
    pending_ = state;
    batchTriangles_ = triangles;
}

bool Gles3RenderDevice::TargetOwns(TextureHandle texture) const {
    for (const auto& [id, target] : targets_)
        if (target.texture == texture) return true;
    return false;
}

bool Gles3RenderDevice::DrawTriangles(const DrawState& state, std::span<const RenderVertex> vertices,
                                      std::span<const uint32_t> indices, std::string& why) {
    if (!inFrame_) {
        why = "DrawTriangles outside a frame (Begin first)";
        return false;
    }
    if (!KnownTexture(state, "DrawTriangles", why)) return false;
    if (indices.size() % 3 != 0) {
        why = "DrawTriangles got " + std::to_string(indices.size()) + " indices, not three per triangle";
        return false;
    }
    // Checked against this call's own vertices: once shifted into the batch, an index that is too
    // large could point at vertices of another call.
    for (uint32_t i : indices)
        if (i >= vertices.size()) {
            why = "DrawTriangles got index " + std::to_string(i) + " for " + std::to_string(vertices.size()) +
                  " vertices";
            return false;
        }
    if (indices.empty()) return true;
    Batch(state, true);
    // Indices are shifted by what the batch already holds: after 10 vertices, index 2 is stored as
    // 12.
    const auto base = GLuint(batch_.size());
    batch_.insert(batch_.end(), vertices.begin(), vertices.end());
    for (uint32_t i : indices) triangleIndices_.push_back(base + i);
    return true;
}

bool Gles3RenderDevice::Clear(std::optional<RgbaColor> color, bool depth, std::optional<PixelRect> rect,
                              std::string& why) {
    if (!inFrame_) {
        why = "Clear outside a frame (Begin first)";
        return false;
    }
    if (!color && !depth) return true;
    if (!Current(why)) return false;
    // Draws queued before the clear must land before it, or they would appear on top.
    Flush();
    BindDrawTarget();
    // glClear obeys the scissor, which is how the clear is limited to the rectangle. The next draw
    // sets the scissor again in ApplyState.
    if (rect) {
        const PixelRect r = GlRect(*rect);
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    GLbitfield bits = 0;
    if (color) {
        glClearColor(color->r, color->g, color->b, color->a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // A depth clear obeys the depth mask, and the last draw may have turned depth writes off.
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    return true;
}

void Gles3RenderDevice::End() {
    if (!inFrame_) return;
    // Flushed while current_ still names the target the vertices were meant for.
    if (context_->MakeCurrent()) Flush();
    current_ = {};
    inFrame_ = false;
}

// Gives the frame, not the selected render target, and an empty image when no frame exists. Called
// inside a frame, it first draws what is queued, so the pixels include the calls made so far.
PixelImage Gles3RenderDevice::ReadPixels() {
    PixelImage image;
    if (!hasFrame_ || !context_->MakeCurrent()) return image;
    Flush();
    image.width = width_;
    image.height = height_;
    image.rgba.resize(size_t(width_) * 4 * size_t(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is drawn upside down (see BindDrawTarget), so GL's bottom-first rows are the image's top-first.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

// Copies the frame to framebuffer 0, the window's, stretching it to the given size: equal sizes
// are copied pixel by pixel, others are filtered linearly. The swapped source rows turn the
// picture over.
bool Gles3RenderDevice::BlitToDefaultFramebuffer(int width, int height, std::string& why) {
    if (!Current(why)) return false;
    if (!hasFrame_) {
        why = "no frame has been drawn yet";
        return false;
    }
    Flush();
    ClearGlErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are clipped by the scissor: the frame's last clip must not cut the copy.
    glDisable(GL_SCISSOR_TEST);
    // The frame is stored upside down; the window shows it the right way up.
    glBlitFramebuffer(0, height_, width_, 0, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      width == width_ && height == height_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        why = "copying the frame to the window failed: " + GlErrorText(error);
        return false;
    }
    return true;
}

// Makes the shared quad indices reach at least this many quads. Capacity doubles from 1024, so a
// first call with 3000 quads gets 4096, and quad 1 uses vertices 4, 5, 6, 4, 6, 7. Since the
// pattern never changes, a smaller batch uses the start of it. indexBuffer_ must be bound, which
// the vertex array in Flush sees to.
void Gles3RenderDevice::GrowIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    size_t capacity = std::max<size_t>(indexQuads_ * 2, 1024);
    while (capacity < quads) capacity *= 2;
    std::vector<GLuint> indices;
    indices.reserve(capacity * 6);
    for (GLuint q = 0; q < capacity; ++q)
        for (GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);
    indexQuads_ = capacity;
}

void Gles3RenderDevice::ApplyState(const DrawState& state) {
    // The light map goes first so that unit 0 is left active; the wrap calls below then act on the
    // base texture.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, state.lightmap ? textures_.at(state.lightmap.id) : white_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.texture ? textures_.at(state.texture.id) : white_);
    // Wrapping belongs to the texture object, not to the draw, so it is set again each time.
    const GLint wrap = state.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    switch (state.blend) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Colour by the source's alpha; the frame's alpha becomes the covered share, so a read-back frame
        // composes over something else as it looked here.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // The source, scaled by its alpha, is added to the colour, while the frame's alpha stays
        // as it was: added light does not count as cover.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
    if (state.clip) {
        const PixelRect r = GlRect(*state.clip);
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (state.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        // GL writes no depth either while the test is off, so depthWrite counts only together with
        // depthTest.
        glDisable(GL_DEPTH_TEST);
    }
}

// Sends the batch with pending_ to the target current_ names, so both must still be the old ones
// when this is called, and the context has to be current. An empty batch returns at once, which
// makes needless calls cheap and a stale pending_ harmless.
void Gles3RenderDevice::Flush() {
    if (batch_.empty()) return;
    BindDrawTarget();
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // A fresh store each time, so the driver need not wait for the last draw to finish reading the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(RenderVertex)), batch_.data(), GL_STREAM_DRAW);
    ApplyState(pending_);
    if (batchTriangles_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangleIndexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangleIndices_.size() * sizeof(GLuint)),
                     triangleIndices_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(triangleIndices_.size()), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_); // the vertex array's own again, for quads
        triangleIndices_.clear();
    } else {
        const size_t quads = batch_.size() / 4;
        GrowIndices(quads);
        glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    }
    ++drawCalls_;
    batch_.clear();
}

// Brings framebuffer, viewport and shader uniforms in line with current_. Positions are scaled by
// the size of the surface drawn to, so the three must change together. A null or unknown handle
// selects the frame.
void Gles3RenderDevice::BindDrawTarget() {
    glUseProgram(shader_->Program());
    auto it = current_ ? targets_.find(current_.id) : targets_.end();
    if (it == targets_.end()) {
        // Drawn upside down like a render target, so read-back gets the top row first without a copy.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
        glUniform2f(viewportUniform_, float(width_), float(height_));
        glUniform1f(flipUniform_, -1.0f);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    glViewport(0, 0, it->second.width, it->second.height);
    glUniform2f(viewportUniform_, float(it->second.width), float(it->second.height));
    glUniform1f(flipUniform_, -1.0f);
}

// Turns a rectangle with y upwards into GL's window coordinates for the flipped surface: at height
// 600, y 100 and height 50 give 600 - 100 - 50 = 450. The height is that of the current target, so
// the target must be chosen before.
PixelRect Gles3RenderDevice::GlRect(const PixelRect& r) const {
    auto it = current_ ? targets_.find(current_.id) : targets_.end();
    const int height = it == targets_.end() ? height_ : it->second.height;
    return {r.x, height - r.y - r.height, r.width, r.height};
}

RenderTargetHandle Gles3RenderDevice::CreateRenderTarget(int width, int height, bool depth, std::string& why) {
    if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_) {
        why = "render target size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
              std::to_string(maxSize_);
        return {};
    }
    if (!Current(why)) return {};
    Flush();
    // The colour store is an ordinary texture of transparent black, so the target can be sampled
    // like any other and starts out blank.
    const TextureHandle texture =
        CreateTexture(PixelImage{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0)}, why);
    if (!texture) return {};
    Target target;
    target.texture = texture;
    target.width = width;
    target.height = height;
    ClearGlErrors();
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_.at(texture.id), 0);
    if (depth) {
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Read before BindDrawTarget, so the result covers the steps of this target only.
    const GLenum error = glGetError();
    BindDrawTarget();
    if (error != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
        why = "render target of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be made (" +
              (error != GL_NO_ERROR ? GlErrorText(error) : "status " + std::to_string(status)) + ")";
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteRenderbuffers(1, &target.depth);
        glDeleteTextures(1, &textures_.at(texture.id));
        textures_.erase(texture.id);
        return {};
    }
    const RenderTargetHandle handle{nextTarget_++};
    targets_.emplace(handle.id, target);
    return handle;
}

TextureHandle Gles3RenderDevice::RenderTargetTexture(RenderTargetHandle target) const {
    auto it = targets_.find(target.id);
    return it == targets_.end() ? TextureHandle{} : it->second.texture;
}

// A null handle returns to the frame. The new target keeps what was drawn in it earlier; nothing
// is cleared here.
bool Gles3RenderDevice::SetRenderTarget(RenderTargetHandle target, std::string& why) {
    if (!inFrame_) {
        why = "SetRenderTarget outside a frame (Begin first)";
        return false;
    }
    if (target && !targets_.contains(target.id)) {
        why = "SetRenderTarget names target " + std::to_string(target.id) + ", which the device does not hold";
        return false;
    }
    if (!Current(why)) return false;
    if (target == current_) return true;
    // Queued vertices belong to the old target, so they go out before current_ changes.
    Flush();
    current_ = target;
    BindDrawTarget();
    return true;
}

void Gles3RenderDevice::DestroyRenderTarget(RenderTargetHandle target) {
    auto it = targets_.find(target.id);
    if (!target || it == targets_.end() || !context_->MakeCurrent()) return;
    // The queue may draw into this target or sample its texture; both must still exist.
    Flush();
    if (current_ == target) current_ = {};
    glDeleteFramebuffers(1, &it->second.framebuffer);
    glDeleteRenderbuffers(1, &it->second.depth);
    const TextureHandle texture = it->second.texture;
    targets_.erase(it);
    if (auto t = textures_.find(texture.id); t != textures_.end()) {
        glDeleteTextures(1, &t->second);
        textures_.erase(t);
    }
    // Deleting a bound framebuffer makes GL fall back to framebuffer 0, so the right one is bound
    // again.
    BindDrawTarget();
}

// Gives the texture new storage of the image's size, whatever it held before, and resets wrapping
// to the edge. It leaves the texture bound to unit 0; draws bind their own in ApplyState.
bool Gles3RenderDevice::Upload(GLuint texture, const PixelImage& image, std::string& why) {
    if (!image.Valid()) {
        why = "the texture image is not RGBA8 of its size (" + std::to_string(image.width) + "x" +
              std::to_string(image.height) + ", " + std::to_string(image.rgba.size()) + " bytes)";
        return false;
    }
    if (image.width > maxSize_ || image.height > maxSize_) {
        why = "texture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
              " is larger than the device's " + std::to_string(maxSize_);
        return false;
    }
    ClearGlErrors();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up in the order the image keeps them, so v = 0 is the image's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // No mipmaps are made, and GL's default minifying filter needs them: without this line the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        why = "texture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
              " cannot be stored: " + GlErrorText(error);
        return false;
    }
    return true;
}

TextureHandle Gles3RenderDevice::CreateTexture(const PixelImage& image, std::string& why) {
    if (!Current(why)) return {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!Upload(texture, image, why)) {
        glDeleteTextures(1, &texture);
        return {};
    }
    // Ids count up and are not taken from freed ones, so an old handle does not come to name a
    // newer texture.
    const TextureHandle handle{nextTexture_++};
    textures_.emplace(handle.id, texture);
    textureSizes_[handle.id] = {image.width, image.height};
    return handle;
}

bool Gles3RenderDevice::UpdateTexture(TextureHandle texture, const PixelImage& image, std::string& why) {
    auto it = textures_.find(texture.id);
    if (!texture || it == textures_.end()) {
        why = "UpdateTexture names texture " + std::to_string(texture.id) + ", which the device does not hold";
        return false;
    }
    if (TargetOwns(texture)) {
        why = "UpdateTexture names the texture of a render target, which only drawing changes";
        return false;
    }
    if (!Current(why)) return false;
    if (pending_.texture == texture || pending_.lightmap == texture)
        Flush(); // the batch so far draws with the pixels it was given
    if (!Upload(it->second, image, why)) return false;
    textureSizes_[texture.id] = {image.width, image.height};
    return true;
}

bool Gles3RenderDevice::UpdateTextureRegion(TextureHandle texture, int x, int y, const PixelImage& image,
                                            std::string& why) {
    auto it = textures_.find(texture.id);
    if (!texture || it == textures_.end()) {
        why = "UpdateTextureRegion names texture " + std::to_string(texture.id) + ", which the device does not hold";
        return false;
    }
    const auto [width, height] = textureSizes_[texture.id];
    // The region may touch the edges: in a 64x64 texture, an image 16 wide fits at x 48 but not at
    // 49.
    if (!image.Valid() || x < 0 || y < 0 || x + image.width > width || y + image.height > height) {
        why = "region of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " at " +
              std::to_string(x) + "," + std::to_string(y) + " does not lie inside texture " +
              std::to_string(texture.id) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    if (!Current(why)) return false;
    if (pending_.texture == texture || pending_.lightmap == texture) Flush();
    ClearGlErrors();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        why = "region of texture " + std::to_string(texture.id) + " cannot be stored: " + GlErrorText(error);
        return false;
    }
    return true;
}

void Gles3RenderDevice::DestroyTexture(TextureHandle texture) {
    auto it = textures_.find(texture.id);
    if (!texture || it == textures_.end() || !context_->MakeCurrent()) return;
    if (TargetOwns(texture)) return; // it goes with its target
    // A queued draw still needs the texture, and after the erase ApplyState would not find it.
    if (pending_.texture == texture || pending_.lightmap == texture) Flush();
    glDeleteTextures(1, &it->second);
    textures_.erase(it);
    textureSizes_.erase(texture.id);
}

} // namespace lumbera
