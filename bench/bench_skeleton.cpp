// Cost of a frame with skeletons: 20 skeletons of 40 bones, one animation keying every bone, four region
// attachments each, stepped through the engine's frame (animation phase: state, pose, world transforms, the
// mesh of quads) against an empty frame of the same engine; with the heap allocations per frame (expected:
// none). A summary at the end prints the frame times and the ratio against the empty frame.
#include "AllocationCount.h"
#include "BestTimeReporter.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace lumbera;

constexpr int kSkeletons = 20;
constexpr int kBones = 40;
constexpr int kAttachments = 4;
constexpr double kFrame = 1.0 / 60;

// A tree of bones (each the child of the one half its index), every bone rotated and moved by "swim" with
// keys of each curve kind, and attachments on every tenth bone.
std::string SkeletonJson() {
    std::string bones = R"({"name": "b0"})";
    std::string timelines;
    for (int i = 1; i < kBones; ++i) {
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i / 2) +
                 R"(", "x": 1, "rotation": 10, "length": 1})";
        timelines += std::string(i > 1 ? ", " : "") + R"("b)" + std::to_string(i) + R"(": {"rotate": [
            {"time": 0, "angle": 0}, {"time": 0.5, "angle": 30, "curve": [0.25, 0, 0.75, 1]},
            {"time": 1, "angle": -20, "curve": "stepped"}, {"time": 2, "angle": 0}],
            "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 0.5, "y": 0.25}]})";
    }
    std::string slots, skin;
    for (int i = 0; i < kAttachments; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + std::to_string(i * 10 + 5) +
                 R"(", "attachment": "a"})";
        skin += std::string(i ? ", " : "") + R"("s)" + n + R"(": {"a": {"sprite": "Scale", "width": 2, "height": 1}})";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + skin +
           R"(}}, "animations": {"swim": {"bones": {)" + timelines + "}}}}";
}

void Frames(benchmark::State& state, bool withSkeletons) {
    Engine engine;
    if (withSkeletons) {
        std::string error;
        auto content = ParseSkeletonJson(SkeletonJson(), error);
        if (!content) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto* texture = engine.CreateAsset<Texture>("Fish", 64, 64);
        auto* sprite = engine.CreateAsset<Sprite>("Scale", Ref<Texture>(texture), Rect{0, 0, 32, 32});
        content->ForEachAttachment([&](SkeletonRegionAttachment& a) { a.sprite = sprite; });
        auto* data = engine.CreateAsset<SkeletonData>("Fish", std::move(*content));
        for (int i = 0; i < kSkeletons; ++i) {
            auto* s = engine.CreateObject("Fish" + std::to_string(i))->AddComponent<SkeletonAnimation>();
            s->SetSkeletonData(data);
            s->SetAnimationName("swim");
            s->SetLoop(true);
        }
    }
    for (int i = 0; i < 3; ++i) engine.Step(kFrame); // starts, first fills
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) engine.Step(kFrame);
    bench::SetAllocationsPer(state, before);
}

void BM_EmptyFrame(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
void BM_SkeletonFrame(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        const double empty = Best("BM_EmptyFrame"), frame = Best("BM_SkeletonFrame");
        if (empty <= 0 || frame <= 0) return;
        // Times in the benchmarks' unit, microseconds.
        std::printf("\nempty frame %.2f us; %d skeletons of %d bones: %.2f us a frame (%.2f us over the empty frame, "
                    "ratio %.1f)\n",
                    empty, kSkeletons, kBones, frame, frame - empty, frame / empty);
    }
};

} // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
