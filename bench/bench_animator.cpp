// Cost of the animation phase: 200 creatures, each with an Animator whose controller has 3 layers (a looping
// state per layer, each clip with 3 curves on the creature's parts), stepped one frame, against an empty frame
// of the same engine with the same creatures and no animators; with the heap allocations per frame (goal: none).
// Also 200 clip-list Animations cross-fading between two clips. A summary prints the ratios.
#include "AllocationCount.h"
#include "BestTimeReporter.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace lumbera;

constexpr int kCreatures = 200;
constexpr double kFrame = 1.0 / 60;

AnimationClip* Clip(Engine& engine, const std::string& name, const std::string& json) {
    std::string error;
    auto data = ParseAnimationClipJson(json, error);
    if (!data) throw std::runtime_error(error);
    return engine.CreateAsset<AnimationClip>(name, std::move(*data));
}

// Three parts per creature; layer n animates part n (and the base layer the body too).
AnimatorController* Controller(Engine& engine) {
    auto curves = [](const std::string& path, float scale) {
        const std::string s = std::to_string(scale);
        return "{\"path\": \"" + path + "\", \"property\": \"localPosition.x\", \"keys\": [[0, 0], [0.5, " + s +
               "], [1, 0]]}, {\"path\": \"" + path +
               "\", \"property\": \"localPosition.y\", \"keys\": [[0, 0], [0.5, " + s + "], [1, 0]]}, {\"path\": \"" +
               path + "\", \"property\": \"localRotation.z\", \"keys\": [[0, 0], [0.5, 30], [1, 0]]}";
    };
    std::string json = R"({"parameters": [{"name": "fast", "type": "bool"}], "layers": [)";
    const char* parts[] = {"Body", "Body/Fin", "Body/Tail"};
    for (int l = 0; l < 3; ++l) {
        if (l) json += ",";
        json += "{\"name\": \"L" + std::to_string(l) +
                "\", \"weight\": 0.5, \"states\": [{\"name\": \"a\", \"clip\": \"L" + std::to_string(l) +
                "S0\", \"transitions\": [{\"to\": \"b\", \"conditions\": [{\"parameter\": \"fast\", \"mode\": "
                "\"if\"}]}]}, {\"name\": \"b\", \"clip\": \"L" +
                std::to_string(l) + "S1\"}]}";
    }
    json += "]}";
    std::string error;
    auto data = ParseAnimatorControllerJson(json, error);
    if (!data) throw std::runtime_error(error);
    auto* c = engine.CreateAsset<AnimatorController>("Creature", std::move(*data));
    // The clips by name, as the bundle loader finds them.
    std::map<std::string, AnimationClip*> clips;
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < 2; ++k) {
            const std::string name = "L" + std::to_string(l) + "S" + std::to_string(k);
            clips[name] =
                Clip(engine, name,
                     "{\"length\": 1, \"wrapMode\": \"loop\", \"bindings\": [" + curves(parts[l], 1.0f + k) + "]}");
        }
    for (auto& layer : c->Data().layers)
        for (auto& s : layer.states) s.clip = clips[s.clipAsset];
    return c;
}

SceneObject* Creature(Engine& engine, int i) {
    SceneObject* root = engine.CreateObject("Creature" + std::to_string(i));
    SceneObject* body = engine.CreateObject("Body", root);
    engine.CreateObject("Fin", body);
    engine.CreateObject("Tail", body);
    return root;
}

void Frames(benchmark::State& state, Engine& engine) {
    for (int i = 0; i < 3; ++i) engine.Step(kFrame); // starts, first bindings
    const size_t before = bench::g_allocations.load();
    for (auto _ : state) engine.Step(kFrame);
    bench::SetAllocationsPer(state, before);
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kCreatures; ++i) Creature(engine, i);
    Frames(state, engine);
}
BENCHMARK(BM_EmptyFrame);

void BM_AnimatorFrame(benchmark::State& state) {
    Engine engine;
    AnimatorController* controller = Controller(engine);
    for (int i = 0; i < kCreatures; ++i) {
        auto* a = Creature(engine, i)->AddComponent<Animator>();
        a->SetController(controller);
        // Half of them mid cross-fade into their second states now and then.
        if (i % 2) a->SetBool("fast", true);
    }
    Frames(state, engine);
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_AnimatorFrame);

void BM_AnimationFrame(benchmark::State& state) {
    Engine engine;
    AnimationClip* a = Clip(engine, "a", R"({"length": 1, "wrapMode": "loop", "bindings": [
        {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [0.5, 1], [1, 0]]},
        {"path": "Body/Fin", "property": "localRotation.z", "keys": [[0, 0], [0.5, 30], [1, 0]]},
        {"path": "Body/Tail", "property": "localScale.y", "keys": [[0, 1], [0.5, 2], [1, 1]]}]})");
    AnimationClip* b = Clip(engine, "b", R"({"length": 2, "wrapMode": "pingPong", "bindings": [
        {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [1, 3]]}]})");
    for (int i = 0; i < kCreatures; ++i) {
        auto* anim = Creature(engine, i)->AddComponent<Animation>();
        anim->clips = {a, b};
        anim->clip = a;
    }
    Frames(state, engine);
    state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_AnimationFrame);

class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        const double empty = Best("BM_EmptyFrame");
        if (empty <= 0) return;
        std::printf("\nAgainst an empty frame of the same engine (%d creatures, no animation):\n", kCreatures);
        for (const char* name : {"BM_AnimatorFrame", "BM_AnimationFrame"})
            if (const double t = Best(name); t > 0) std::printf("  %-20s %.1f x\n", name, t / empty);
    }
};

} // namespace

int main(int argc, char** argv) {
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
