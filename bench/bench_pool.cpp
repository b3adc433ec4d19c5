// A pool's take and give-back cycle against copying the same template and destroying the copy, for a small
// tree with components (a root and three children, each with a sprite renderer). Both cycles run a frame per
// batch, so the deferred destroys happen inside the timed loop.
#include "content/ContentComponents.h"
#include "content/GameObjectPool.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {
namespace {

constexpr int kBatch = 16;

constexpr const char* kFish =
    R"({"name": "Fish", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 3}}],
  "children": [{"name": "Fin", "components": [{"type": "SpriteRenderer"}]},
               {"name": "Tail", "components": [{"type": "SpriteRenderer"}]},
               {"name": "Eye", "components": [{"type": "SpriteRenderer"}]}]})";

struct World {
    Engine engine;
    ObjectTemplate* fish = nullptr;
    World() {
        RegisterRenderComponents(engine.ComponentTypes());
        RegisterContentComponents(engine.ComponentTypes());
        std::string error;
        fish = ObjectTemplate::Parse(engine, "Fish", "bench", kFish, error);
        if (!fish) throw std::runtime_error(error);
    }
};

void BM_InstantiateAndDestroy(benchmark::State& state) {
    World w;
    std::vector<SceneObject*> batch(kBatch);
    for (auto _ : state) {
        for (auto& go : batch) go = w.fish->Instantiate();
        for (auto* go : batch) w.engine.Destroy(go);
        w.engine.Step(0.02);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_InstantiateAndDestroy);

void BM_PoolDequeueAndEnqueue(benchmark::State& state) {
    World w;
    GameObjectPool::NewPool(w.engine, "fish", w.fish, kBatch, false);
    std::vector<SceneObject*> batch(kBatch);
    for (auto _ : state) {
        for (auto& go : batch) {
            go = GameObjectPool::Dequeue(w.engine, "fish", 0);
            go->SetActive(true); // what a caller does with a reused object
        }
        for (auto* go : batch) GameObjectPool::Enqueue(w.engine, go);
        w.engine.Step(0.02);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PoolDequeueAndEnqueue);

} // namespace
} // namespace lumbera

BENCHMARK_MAIN();
