// Frames of textured, alpha-blended quads of 100 x 70 pixels at 720 x 1280, each read back to memory (what a
// screenshot or a headless capture costs), on the headless OpenGL ES device. "atlas" quads all sample one
// texture, so the frame is one draw call; "mixed" quads take turns over four textures, so every quad is a
// draw call of its own. The baseline is a frame with nothing drawn: clear and read back. A summary at the end
// prints each frame's time, draw calls and ratio against the baseline.
#include "BestTimeReporter.h"
#include "backends/Gles3RenderDevice.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

struct Rig {
    explicit Rig(benchmark::State& state) {
        device = OpenHeadlessRenderDevice(kWidth, kHeight, why);
        if (!device) {
            state.SkipWithError(why.c_str());
            return;
        }
        for (int t = 0; t < 4; ++t) {
            PixelImage image{100, 70, {}};
            for (int i = 0; i < 100 * 70; ++i)
                for (int c : {60 * t, 255 - 60 * t, 128, 96 + i % 160}) image.rgba.push_back(uint8_t(c));
            textures.push_back(device->CreateTexture(image, why));
        }
    }
    std::string why;
    std::unique_ptr<IRenderDevice> device;
    std::vector<TextureHandle> textures;
};

// quads spread over the frame in a fixed pattern; textures 1 (atlas) or 4 (taking turns).
void Frames(benchmark::State& state, int quads, int textureCount) {
    Rig rig(state);
    if (!rig.device) return;
    const RgbaColor tint{1, 1, 1, 0.8f};
    int calls = 0;
    for (auto _ : state) {
        std::string why;
        rig.device->Begin(kWidth, kHeight, {0.1f, 0.1f, 0.2f, 1}, why);
        for (int q = 0; q < quads; ++q) {
            const float x = float((q * 37) % (kWidth - 100));
            const float y = float((q * 53) % (kHeight - 70));
            const RenderVertex quad[4] = {{x, y, 0, tint, 0, 1},
                                          {x + 100, y, 0, tint, 1, 1},
                                          {x + 100, y + 70, 0, tint, 1, 0},
                                          {x, y + 70, 0, tint, 0, 0}};
            rig.device->DrawQuads({.texture = rig.textures[size_t(q % textureCount)]}, quad, why);
        }
        rig.device->End();
        PixelImage image = rig.device->ReadPixels();
        benchmark::DoNotOptimize(image.rgba.data());
        calls = rig.device->DrawCalls();
    }
    state.counters["draw_calls"] = calls;
}

const std::vector<std::pair<std::string, std::pair<int, int>>> kCases = {
    {"BM_EmptyFrame", {0, 1}}, {"BM_Atlas200", {200, 1}},   {"BM_Atlas2000", {2000, 1}},
    {"BM_Mixed200", {200, 4}}, {"BM_Mixed2000", {2000, 4}},
};

class SummaryReporter : public BestTimeReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("draw_calls");
            if (it != run.counters.end()) calls_[run.run_name.function_name] = int(it->second.value);
        }
        BestTimeReporter::ReportRuns(runs);
    }

    void PrintSummary() const override {
        auto base = best_.find("BM_EmptyFrame");
        if (base == best_.end()) return;
        std::printf("\n720x1280 frames with read-back against a cleared, read-back frame (%.2f ms):\n", base->second);
        for (const auto& [name, shape] : kCases) {
            auto it = best_.find(name);
            if (it == best_.end() || it == base) continue;
            auto calls = calls_.find(name);
            std::printf("  %-13s %5d quads, %4d draw calls: %7.2f ms, ratio %.2f\n", name.c_str(), shape.first,
                        calls == calls_.end() ? -1 : calls->second, it->second, it->second / base->second);
        }
    }

private:
    std::map<std::string, int> calls_;
};

} // namespace
} // namespace lumbera

int main(int argc, char** argv) {
    using namespace lumbera;
    for (const auto& [name, shape] : kCases)
        benchmark::RegisterBenchmark(name.c_str(), [shape](benchmark::State& state) {
            Frames(state, shape.first, shape.second);
        })->Unit(benchmark::kMillisecond);
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
