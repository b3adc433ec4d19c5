// Cost of the UI pass per frame over 2,000 rectangles (40 panels of 49 images in a container on one canvas): the layout
// pass when every rectangle moved (the panel container moved), when nothing moved, and a pointer hit test
// (the draw list walk plus the topmost-hit search). Baselines: a plain loop over 2,000 structs doing the same
// arithmetic (rectangle from the parent's, anchor reference, local matrix, parent matrix times local), and
// the hit test's arithmetic on 2,000 plain boxes (corners, bounds, tint, then the topmost that holds the
// point).
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

namespace {

using namespace lumbera;

constexpr int kPanels = 40;
constexpr int kPerPanel = 49; // 40 panels + 40 * 49 images = 2,000 rectangles

struct UiScene {
    Engine engine;
    RectTransform* container = nullptr;
    UiScene() {
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        SceneObject* holder = engine.CreateObject("Container", canvas);
        container = holder->AddComponent<RectTransform>();
        container->SetAnchorMin({0, 0});
        container->SetAnchorMax({1, 1});
        container->SetSizeDelta({0, 0});
        for (int p = 0; p < kPanels; ++p) {
            SceneObject* panel = engine.CreateObject("Panel", holder);
            auto* r = panel->AddComponent<RectTransform>();
            r->SetAnchorMin({0, float(p) / kPanels});
            r->SetAnchorMax({1, float(p + 1) / kPanels});
            r->SetOffsetMin({4, 1});
            r->SetOffsetMax({-4, -1});
            for (int i = 0; i < kPerPanel; ++i) {
                SceneObject* item = engine.CreateObject("Item", panel);
                auto* ir = item->AddComponent<RectTransform>();
                ir->SetAnchorMin({float(i) / kPerPanel, 0});
                ir->SetAnchorMax({float(i) / kPerPanel, 1});
                ir->SetPivot({0, 0.5f});
                ir->SetSizeDelta({12, -2});
                item->AddComponent<Image>();
            }
        }
        UiSystem::Of(engine).UpdateLayout();
    }
};

void BM_UiLayoutAllMoved(benchmark::State& state) {
    UiScene scene;
    UiSystem& ui = UiSystem::Of(scene.engine);
    float scale = 1.0f;
    for (auto _ : state) {
        // Scaling the container moves every rectangle on screen.
        scale = scale == 1.0f ? 1.001f : 1.0f;
        scene.container->SetLocalScale({scale, scale, 1});
        ui.UpdateLayout();
    }
    state.SetItemsProcessed(state.iterations() * (kPanels + kPanels * kPerPanel));
}
BENCHMARK(BM_UiLayoutAllMoved);

void BM_UiLayoutNothingMoved(benchmark::State& state) {
    UiScene scene;
    UiSystem& ui = UiSystem::Of(scene.engine);
    for (auto _ : state) ui.UpdateLayout();
}
BENCHMARK(BM_UiLayoutNothingMoved);

void BM_UiHitTest(benchmark::State& state) {
    UiScene scene;
    UiSystem& ui = UiSystem::Of(scene.engine);
    for (auto _ : state) benchmark::DoNotOptimize(ui.HitTest({20, 20}).graphic);
}
BENCHMARK(BM_UiHitTest);

// The same arithmetic on plain structs: rectangle, anchor reference, local matrix and world matrix per node.
struct PlainRect {
    int parent;
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    glm::vec3 scale{1.0f};
    glm::vec2 size{0.0f}, min{0.0f};
    glm::mat4 world{1.0f};
};

std::vector<PlainRect> PlainScene() {
    std::vector<PlainRect> rects;
    rects.push_back({-1, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {720, 1280}, {360, 640}});
    for (int p = 0; p < kPanels; ++p) {
        const int parent = int(rects.size());
        rects.push_back({0, {0, float(p) / kPanels}, {1, float(p + 1) / kPanels}, {0.5f, 0.5f}, {-8, -2}, {0, 0}});
        for (int i = 0; i < kPerPanel; ++i)
            rects.push_back(
                {parent, {float(i) / kPerPanel, 0}, {float(i) / kPerPanel, 1}, {0, 0.5f}, {12, -2}, {0, 0}});
    }
    return rects;
}

void BM_BaselinePlainLayout(benchmark::State& state) {
    std::vector<PlainRect> rects = PlainScene();
    float scale = 1.0f;
    for (auto _ : state) {
        scale = scale == 1.0f ? 1.001f : 1.0f;
        rects[0].scale = {scale, scale, 1};
        for (PlainRect& r : rects) {
            const PlainRect* p = r.parent >= 0 ? &rects[size_t(r.parent)] : nullptr;
            const glm::vec2 parentSize = p ? p->size : glm::vec2(0.0f), parentMin = p ? p->min : glm::vec2(0.0f);
            r.size = (r.anchorMax - r.anchorMin) * parentSize + r.sizeDelta;
            r.min = -r.pivot * r.size;
            const glm::vec2 local = parentMin + parentSize * glm::mix(r.anchorMin, r.anchorMax, r.pivot) + r.anchored;
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(local, 0.0f));
            m = glm::scale(m, r.scale);
            r.world = p ? p->world * m : m;
        }
        benchmark::DoNotOptimize(rects.back().world);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rects.size() - 1));
}
BENCHMARK(BM_BaselinePlainLayout);

// The hit test's arithmetic: each box's screen corners, bounds and tint into a list, then the topmost box
// whose local coordinates hold the point.
void BM_BaselinePlainHitSearch(benchmark::State& state) {
    std::vector<PlainRect> rects = PlainScene();
    struct Item {
        size_t rect;
        std::array<glm::vec2, 4> corners;
        Rect bounds;
        glm::vec4 color;
    };
    std::vector<Item> items;
    for (auto _ : state) {
        items.clear();
        for (size_t i = 1; i < rects.size(); ++i) {
            const PlainRect& r = rects[i];
            const Rect local{r.min.x, r.min.y, r.size.x, r.size.y};
            Item item{i, ScreenCorners(r.world, local), {}, glm::vec4(1.0f) * 0.5f};
            item.bounds = ScreenBounds(item.corners);
            items.push_back(item);
        }
        size_t found = rects.size();
        const glm::vec2 point(20, 20);
        for (size_t i = items.size(); i-- > 0;) {
            const PlainRect& r = rects[items[i].rect];
            std::optional<glm::vec2> local = LocalPoint(r.world, point);
            if (local && Contains(Rect{r.min.x, r.min.y, r.size.x, r.size.y}, *local)) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BaselinePlainHitSearch);

} // namespace

BENCHMARK_MAIN();
