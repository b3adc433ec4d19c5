// The canvas as a player sees it, drawn headless on OpenGL ES (llvmpipe here) and read back each frame.
// BM_WindowsFrame: a 720 x 1280 frame of kWindows open windows of kWidgetsPerWindow widgets each (images,
// texts, buttons), the draw list built and drawn by the canvas drawer; its baseline BM_BareGlFrame draws the
// very vertices the drawer gave the device in such a frame, sampling the one texture they use, through a
// bare program of raw GL calls (one buffer upload, one draw, the read-back); BM_WindowsDrawList is the part
// of the frame that builds the draw list, BM_DeviceReplay the recorded quads submitted to the device at
// once. BM_TextNewString draws a label
// whose 20 Chinese characters are new every frame (rasterised into the glyph atlas); its baseline
// BM_TextCachedString draws labels whose glyphs the atlas holds. A summary prints the ratios.
#include "BestTimeReporter.h"
#include "WindowsScene.h"
#include "backends/EglHeadlessContext.h"
#include "backends/GlShader.h"
#include "backends/Gles3RenderDevice.h"
#include "base/Utf8.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumbera::bench {
namespace {

// Times one UI frame at several depths: the draw list alone, the whole frame through the drawer,
// the captured quads through the device, and the same quads through raw GL. WindowsFrameRig draws
// a first frame with recording on, and that capture feeds the replay and the raw GL run, so they
// draw the same geometry. TextRig is a separate, smaller setup for the two label benchmarks. Rigs
// are built outside the timed loops and report a failed setup through SkipWithError.
// SummaryReporter finally sets the best times against one another.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
const RgbaColor kClear{0.05f, 0.1f, 0.2f, 1};

// The headless device, passing everything on and keeping the vertices and states of the frame so far.
class RecordingDevice : public IRenderDevice {
public:
    // Only a reference is kept, so the wrapped device must outlive the recorder.
    explicit RecordingDevice(IRenderDevice& device) : device_(device) {}
    bool Begin(int width, int height, RgbaColor clear, std::string& why) override {
        // A new frame drops the capture of the one before, so the vectors describe a single frame.
        // With recording off they are left alone, and the last capture survives however many
        // frames follow.
        if (recording) {
            vertices.clear();
            states.clear();
        }
        return device_.Begin(width, height, clear, why);
    }
    bool DrawQuads(const DrawState& state, std::span<const RenderVertex> v, std::string& why) override {
        if (recording) {
            vertices.insert(vertices.end(), v.begin(), v.end());
            // A state is added only when it differs from the one just before it, so this counts
            // changes and not distinct states: A, A, B, A gives three entries. A size of 1
            // therefore means that every recorded quad shares one state.
            if (states.empty() || !(states.back() == state)) states.push_back(state);
        }
        return device_.DrawQuads(state, v, why);
    }
    bool DrawTriangles(const DrawState& state, std::span<const RenderVertex> v, std::span<const uint32_t> indices,
                       std::string& why) override {
        // Triangles are passed on without being recorded; the capture holds only what came through
        // DrawQuads.
        return device_.DrawTriangles(state, v, indices, why);
    }
    bool Clear(std::optional<RgbaColor> color, bool depth, std::optional<PixelRect> rect, std::string& why) override {
        return device_.Clear(color, depth, rect, why);
    }
    void End() override { device_.End(); }
    PixelImage ReadPixels() override { return device_.ReadPixels(); }
    int DrawCalls() const override { return device_.DrawCalls(); }
    std::string RendererName() const override { return device_.RendererName(); }
    TextureHandle CreateTexture(const PixelImage& image, std::string& why) override {
        return device_.CreateTexture(image, why);
    }
    bool UpdateTexture(TextureHandle t, const PixelImage& image, std::string& why) override {
        return device_.UpdateTexture(t, image, why);
    }
    void DestroyTexture(TextureHandle t) override { device_.DestroyTexture(t); }
    bool UpdateTextureRegion(TextureHandle t, int x, int y, const PixelImage& image, std::string& why) override {
        return device_.UpdateTextureRegion(t, x, y, image, why);
    }
    RenderTargetHandle CreateRenderTarget(int width, int height, bool depth, std::string& why) override {
        return device_.CreateRenderTarget(width, height, depth, why);
    }
    TextureHandle RenderTargetTexture(RenderTargetHandle target) const override {
        return device_.RenderTargetTexture(target);
    }
    bool SetRenderTarget(RenderTargetHandle target, std::string& why) override {
        return device_.SetRenderTarget(target, why);
    }
    void DestroyRenderTarget(RenderTargetHandle target) override { device_.DestroyRenderTarget(target); }

    // Quads lie in submission order, four vertices each, with no mark where one DrawQuads call
    // ended and the next began.
    std::vector<RenderVertex> vertices;
    std::vector<DrawState> states;
    bool recording = true; // off: passes on only, as cheap as the device itself

private:
    IRenderDevice& device_;
};

// The window scene with its drawer on the headless device.
struct WindowsFrameRig {
    explicit WindowsFrameRig(benchmark::State& state) : windows(true) {
        // If no device opens, the constructor returns with drawer still null. The benchmarks test
        // drawer for that reason before they touch anything else in the rig.
        device = OpenHeadlessRenderDevice(kWidth, kHeight, why);
        if (!device) {
            state.SkipWithError(why.c_str());
            return;
        }
        // The drawer is given the recorder and never the device itself; otherwise its quads would
        // not be captured.
        recorder = std::make_unique<RecordingDevice>(*device);
        drawer = std::make_unique<CanvasDrawer>(*recorder);
        windows.engine.Singleton<Screen>().SetSize(kWidth, kHeight);
        for (int i = 0; i < kWindows; ++i) windows.windows->CreateUIByName("BenchWin", false);
        // The engine is stepped once here and not in the timed loops, so they redraw a scene that
        // no further step has changed.
        windows.engine.Step(0.016);
        // This must run while recording is still on, as it is the only frame captured. It also
        // keeps the cost of the very first draw out of the timings.
        if (!Frame()) state.SkipWithError(why.c_str());
        recorder->recording = false; // the first frame's quads are kept
    }
    bool Frame() {
        if (!drawer->DrawFrame(UiSystem::Of(windows.engine).BuildDrawList(), kWidth, kHeight, kClear, why))
            return false;
        // The read-back belongs to the measured frame: GL may put off drawing until its result is
        // asked for, and the read forces it to finish.
        image = device->ReadPixels();
        return image.Valid();
    }

    WindowsRig windows;
    std::string why;
    // Members are destroyed in reverse order: the drawer, then the recorder, then the device. Keep
    // this order, since the recorder refers to the device.
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<RecordingDevice> recorder;
    std::unique_ptr<CanvasDrawer> drawer;
    PixelImage image;
};

void BM_WindowsFrame(benchmark::State& state) {
    WindowsFrameRig rig(state);
    if (!rig.drawer) return;
    for (auto _ : state) {
        if (!rig.Frame()) {
            state.SkipWithError(rig.why.c_str());
            return;
        }
        benchmark::DoNotOptimize(rig.image.rgba.data());
    }
    // The draw calls are those of the device after the last timed frame, while quads and states
    // come from the captured first frame. Four vertices make a quad, so 2400 vertices would be
    // reported as 600.
    state.counters["draw_calls"] = rig.device->DrawCalls();
    state.counters["quads"] = double(rig.recorder->vertices.size() / 4);
    state.counters["states"] = double(rig.recorder->states.size());
}
BENCHMARK(BM_WindowsFrame)->Unit(benchmark::kMillisecond);

// The part of a frame before any drawing: the canvases laid out and walked into the draw list.
void BM_WindowsDrawList(benchmark::State& state) {
    // The rig still opens a device and draws one full frame, but before the loop, so none of that
    // is timed.
    WindowsFrameRig rig(state);
    if (!rig.drawer) return;
    for (auto _ : state) benchmark::DoNotOptimize(UiSystem::Of(rig.windows.engine).BuildDrawList().Items().data());
}
BENCHMARK(BM_WindowsDrawList)->Unit(benchmark::kMillisecond);

// The drawer's frame replayed straight into the device: its recorded quads in one submission, then the
// read-back; what the device costs over bare GL, without the drawer's work.
void BM_DeviceReplay(benchmark::State& state) {
    WindowsFrameRig rig(state);
    if (!rig.drawer) return;
    // DrawQuads takes a single state per call, so a frame that changes state cannot be replayed in
    // one submission.
    if (rig.recorder->states.size() != 1) {
        state.SkipWithError("the drawer's frame has more than one state; nothing to replay as one");
        return;
    }
    const std::vector<RenderVertex> vertices = rig.recorder->vertices;
    const DrawState drawState = rig.recorder->states.front();
    for (auto _ : state) {
        std::string why;
        // The calls go to the device directly, past the recorder and the drawer. The rig lives
        // through the loop, so the recorded state is used on the same device it was captured from.
        if (!rig.device->Begin(kWidth, kHeight, kClear, why) || !rig.device->DrawQuads(drawState, vertices, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        rig.device->End();
        PixelImage image = rig.device->ReadPixels();
        benchmark::DoNotOptimize(image.rgba.data());
    }
}
BENCHMARK(BM_DeviceReplay)->Unit(benchmark::kMillisecond);

// Positions are in pixels and are mapped to clip space: at a width of 720, x = 0 gives -1, 360
// gives 0 and 720 gives 1. y is not flipped, so y = 0 is the bottom edge in GL's terms, and z is
// dropped. The three locations must match the glVertexAttribPointer calls in BM_BareGlFrame.
const char* kBareVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uViewport;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = vec4(aPosition.xy / uViewport * 2.0 - 1.0, 0.0, 1.0);
    vColor = aColor;
    vUv = aUv;
}
)";
const char* kBareFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv) * vColor; }
)";

// The drawer's frame as raw GL: its vertices and the one texture they sample, in a context of its own.
void BM_BareGlFrame(benchmark::State& state) {
    // These outlive the block below, which destroys the rig and its device before a new context is
    // opened. The texture is carried over as pixels, because a GL handle from the rig would mean
    // nothing in the other context.
    std::vector<RenderVertex> vertices;
    PixelImage texture;
    {
        WindowsFrameRig rig(state);
        if (!rig.drawer) return;
        if (rig.recorder->states.size() != 1) {
            state.SkipWithError("the drawer's frame samples more than one texture; no single-texture baseline");
            return;
        }
        vertices = rig.recorder->vertices;
        // The pixels are taken from the drawer's atlas, so the comparison rests on the frame's
        // single state sampling that atlas.
        texture = rig.drawer->Atlas().Image();
    }
    std::string why;
    // A context has to exist before any GL call, the shader's compilation included. It is declared
    // before the shader, so it is also destroyed after it.
    auto context = EglHeadlessContext::Open(why);
    if (!context) {
        state.SkipWithError(why.c_str());
        return;
    }
    GlShader shader(kBareVertex, kBareFragment, why);
    if (!shader.Valid()) {
        state.SkipWithError(why.c_str());
        return;
    }
    GLuint framebuffer = 0, color = 0, vao = 0, vbo = 0, ibo = 0, tex = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // The frame is drawn into an RGBA8 renderbuffer of the full frame size, with no depth
    // attachment.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glViewport(0, 0, kWidth, kHeight);
    glGenVertexArrays(1, &vao);
    // The vertex array records the index buffer binding and the attribute layout, so it has to be
    // bound before both are set. The loop can then draw without setting them again.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    std::vector<GLuint> indices;
    for (GLuint q = 0; q < GLuint(vertices.size() / 4); ++q)
        for (GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
    // The indices never change and are uploaded once; only the vertices are sent again each frame.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(RenderVertex));
    glEnableVertexAttribArray(0);
    // The pointer is tied to the buffer bound at this moment, vbo. Refilling that same buffer in
    // the loop keeps the layout valid.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RenderVertex, u)));
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.rgba.data());
    // Only level 0 is uploaded. The default minification filter expects mipmaps and would leave
    // the texture incomplete, so a filter without them has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUseProgram(shader.Program());
    // glUniform calls act on the program in use, so they must come after glUseProgram. The
    // sampler's 0 stands for the texture unit made active above.
    glUniform2f(shader.Uniform("uViewport"), float(kWidth), float(kHeight));
    glUniform1i(shader.Uniform("uTexture"), 0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up correctly: a source alpha of 0.5 over an
    // opaque 1 gives 0.5 + 0.5 * 1 = 1. With GL_SRC_ALPHA it would be 0.25 + 0.5 = 0.75, and the
    // opaque frame would turn partly transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Allocated once, outside the timing: 720 * 1280 * 4 = 3,686,400 bytes.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glClearColor(kClear.r, kClear.g, kClear.b, kClear.a);
        glClear(GL_COLOR_BUFFER_BIT);
        // Giving the buffer a whole new store lets the driver avoid waiting for a draw that still
        // reads the old one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RenderVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        // With an index buffer bound, the last argument is a byte offset into it, so nullptr means
        // its start.
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["draw_calls"] = 1;
    state.counters["quads"] = double(vertices.size() / 4);
    // These names have no owner that would free them, and they must be deleted while the context
    // is still open.
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
}
BENCHMARK(BM_BareGlFrame)->Unit(benchmark::kMillisecond);

// One label on a strip of a canvas, drawn into a frame of the strip's size.
struct TextRig {
    // A strip of 720 x 64 has a twentieth of the pixels of the 1280-high frame, so clearing and
    // read-back hide less of the text's own cost.
    static constexpr int kStripHeight = 64;

    explicit TextRig(benchmark::State& state) {
        device = OpenHeadlessRenderDevice(kWidth, kStripHeight, why);
        if (!device) {
            state.SkipWithError(why.c_str());
            return;
        }
        drawer = std::make_unique<CanvasDrawer>(*device);
        RegisterUiComponents(engine.ComponentTypes());
        engine.GetServices().fonts.Wire(std::make_shared<SdlTtfFontEngine>());
        // The screen keeps the full 720 x 1280 size although the device frame is only 64 high.
        engine.Singleton<Screen>().SetSize(kWidth, kHeight);
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        SceneObject* label = engine.CreateObject("Label", canvas);
        auto* rect = label->AddComponent<RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({float(kWidth), float(kStripHeight)});
        text = label->AddComponent<Text>();
        // With characters one em wide, a 20-character label takes 20 * 32 = 640 of the label's 720
        // units.
        text->SetFontSize(32);
        text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    }
    bool Frame(std::string content) {
        text->SetText(std::move(content));
        if (!drawer->DrawFrame(UiSystem::Of(engine).BuildDrawList(), kWidth, kStripHeight, kClear, why)) return false;
        image = device->ReadPixels();
        return image.Valid();
    }

    Engine engine;
    std::string why;
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> drawer;
    // Not owned here: the component belongs to the engine's scene. It stays null when no device
    // could be opened.
    Text* text = nullptr;
    PixelImage image;
};

// 20 characters of the CJK ideographs block from the n-th on.
std::string Ideographs(int first) {
    std::string out;
    // Starting at 20 gives U+4E14 to U+4E27. The remainder wraps the offset: from 19990, the
    // eleventh character is U+4E00 again. The highest code point is U+9C1F, so the result never
    // leaves the block.
    for (int i = 0; i < 20; ++i) AppendUtf8(out, char32_t(0x4E00 + (first + i) % 20000));
    return out;
}

void BM_TextNewString(benchmark::State& state) {
    TextRig rig(state);
    if (!rig.drawer) return;
    int next = 0;
    for (auto _ : state) {
        if (!rig.Frame(Ideographs(next))) {
            state.SkipWithError(rig.why.c_str());
            return;
        }
        // Moving on by the label's full length means consecutive labels share no character. After
        // 20000 / 20 = 1000 frames the sequence starts over.
        next += 20;
    }
    state.counters["atlas_starts_over"] = rig.drawer->Atlas().StartsOver();
}
BENCHMARK(BM_TextNewString)->Unit(benchmark::kMicrosecond);

// Two strings whose glyphs the atlas holds, in turn: each frame lays its label out anew, as a new one does.
void BM_TextCachedString(benchmark::State& state) {
    TextRig rig(state);
    if (!rig.drawer) return;
    const std::string strings[] = {Ideographs(0), Ideographs(20)};
    // Both strings are drawn once before the loop, so their glyphs are rasterised outside the
    // timing.
    for (const std::string& s : strings) rig.Frame(s);
    size_t turn = 0;
    for (auto _ : state) {
        // The text differs from the previous frame's every time, the first included: the warm-up
        // ended on the second string and turn starts with the first.
        if (!rig.Frame(strings[turn++ % 2])) {
            state.SkipWithError(rig.why.c_str());
            return;
        }
    }
}
BENCHMARK(BM_TextCachedString)->Unit(benchmark::kMicrosecond);

// Adds the benchmarks' counters to the best times kept by the base class, so the summary can print
// both together.
class SummaryReporter : public BestTimeReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue; // aggregates carry their own statistics
            // Keyed by the plain function name, which PrintSummary looks up. When a benchmark is
            // repeated, the values of the last repetition remain.
            for (const auto& [name, counter] : run.counters)
                counters_[run.run_name.function_name][name] = counter.value;
        }
        BestTimeReporter::ReportRuns(runs);
    }
    void PrintSummary() const override {
        // Gives time over baseline, so 6 ms against 4 ms is 1.50. The result is -1 when either
        // benchmark has no time or the baseline's is not positive, which also avoids a division by
        // zero.
        auto ratio = [&](const char* name, const char* base) {
            auto a = best_.find(name), b = best_.find(base);
            return a == best_.end() || b == best_.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        auto counter = [&](const char* name, const char* which) {
            auto run = counters_.find(name);
            if (run == counters_.end()) return -1.0;
            auto c = run->second.find(which);
            return c == run->second.end() ? -1.0 : c->second;
        };
        // A filter may leave benchmarks out, so each line is printed only if its own one ran; at()
        // would throw otherwise. A missing baseline shows as -1.
        if (best_.count("BM_WindowsFrame"))
            std::printf("\n%d windows x %d widgets, 720x1280 with read-back: %.2f ms a frame, %.0f draw calls, %.0f "
                        "quads; ratio %.2f against the same quads through bare GL (%.2f ms)\n",
                        kWindows, kWidgetsPerWindow, best_.at("BM_WindowsFrame"),
                        counter("BM_WindowsFrame", "draw_calls"), counter("BM_WindowsFrame", "quads"),
                        ratio("BM_WindowsFrame", "BM_BareGlFrame"),
                        best_.count("BM_BareGlFrame") ? best_.at("BM_BareGlFrame") : -1.0);
        // Unlike the other ratios, this one is a share of the whole: 2 ms out of an 8 ms frame
        // prints 0.25.
        if (best_.count("BM_WindowsDrawList"))
            std::printf("  of which building the draw list (layout and walk, no drawing): %.2f ms, ratio %.2f\n",
                        best_.at("BM_WindowsDrawList"), ratio("BM_WindowsDrawList", "BM_WindowsFrame"));
        if (best_.count("BM_DeviceReplay"))
            std::printf("  the same quads through the device alone: %.2f ms, ratio %.2f against bare GL\n",
                        best_.at("BM_DeviceReplay"), ratio("BM_DeviceReplay", "BM_BareGlFrame"));
        if (best_.count("BM_TextNewString"))
            std::printf("A new 20-character Chinese label: ratio %.2f against a cached one\n",
                        ratio("BM_TextNewString", "BM_TextCachedString"));
    }

private:
    std::map<std::string, std::map<std::string, double>> counters_;
};

} // namespace
} // namespace lumbera::bench

int main(int argc, char** argv) {
    lumbera::bench::SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
