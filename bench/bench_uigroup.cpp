// Cost of a recycling list: one frame that scrolls a 10,000-item vertical list by one screen (8 lines of 50
// in a 400-high view, so every item is refilled through the script callback), against an empty frame of the
// same client with the list open and still. Counts the global allocations per frame too.
#include "AllocationCount.h"
#include "BenchClient.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "tools/BundleWriter.h"
#include "ui/UIGroup.h"
#include "ui/WindowMgr.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using namespace lumbera;
using namespace lumbera::bench;

constexpr int kItems = 10000;
constexpr float kView = 400;

const char* kListJson = R"({ "name": "ListWin", "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
    { "type": "UIMonoBehaviour", "fields": { "LuaName": "ListWin" } } ],
  "children": [
    { "name": "List", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                               "sizeDelta": [200, 400] } },
        { "type": "Image" },
        { "type": "ScrollRect", "fields": { "inertia": false, "movementType": 2 } },
        { "type": "UIGroup", "fields": { "arrangement": 2, "perLine": 1 } } ],
      "children": [
        { "name": "Renderer", "active": false, "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                   "sizeDelta": [200, 50] } },
            { "type": "Image" } ] },
        { "name": "Grid", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1] } } ]
        } ] } ] })";

// The window's module sets the list up with a fill callback that only notes the index.
const char* kListLua = R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go)
    local list = go.transform:Find("List").gameObject:GetComponent("UIGroup")
    list.onInitializeItem = UIGroup_OnInitializeItem(function(item, index) lastFilled = index end)
    list:OnInit(10000)
end
return M
)";

struct ListRig : BenchClient {
    ListRig() : BenchClient("uigroup", SetUp) {
        WindowMgr::Instance(engine).CreateUIByName("ListWin", false);
        engine.Step(0.016);
        list = engine.FindByName("List")->GetComponent<UIGroup>();
        if (!list || list->dataCount != kItems) throw std::runtime_error("bench list not set up");
        grid = list->grid.Get();
    }

    // Moves the content one screen on (back to the top after the end) and runs the frame.
    void ScrollOneScreen() {
        glm::vec2 p = grid->AnchoredPosition();
        p.y += kView;
        if (p.y > grid->GetRect().height - kView) p.y = 0;
        grid->SetAnchoredPosition(p);
        engine.Step(0.016);
    }

    UIGroup* list = nullptr;
    RectTransform* grid = nullptr;

private:
    static void SetUp(BenchClient& c) {
        const fs::path lua = c.Lua();
        WriteIdleGame(lua);
        WriteFile(lua / "UI/ListWin.lua", kListLua);
        BundleWriter window("ui/listwin");
        window.AddFileAsset("ListWin", AssetKind::Template, "ListWin.template.json", kListJson);
        BundleWriter manifest(std::string(BundleManifest::kBundleName));
        manifest.AddManifest(BundleManifestData{{{"ui/listwin", {}}}, {}});
        std::string error;
        if (!window.Write(c.package / "StreamingAssets/ui/listwin", error) ||
            !manifest.Write(c.package / "StreamingAssets" / BundleManifest::kBundleName, error))
            throw std::runtime_error(error);
    }
};

void BM_ListScrollOneScreenPerFrame(benchmark::State& state) {
    ListRig rig;
    // Once round the whole list first, so every item exists.
    for (int i = 0; i < kItems / 8 + 2; ++i) rig.ScrollOneScreen();
    const size_t before = ::bench::g_allocations.load();
    for (auto _ : state) rig.ScrollOneScreen();
    ::bench::SetAllocationsPer(state, before);
    state.counters["items"] = double(rig.grid->ChildCount());
}
BENCHMARK(BM_ListScrollOneScreenPerFrame)->Unit(benchmark::kMicrosecond);

// The baseline: the same client and list, a frame in which nothing moves.
void BM_EmptyFrameWithList(benchmark::State& state) {
    ListRig rig;
    rig.engine.Step(0.016);
    const size_t before = ::bench::g_allocations.load();
    for (auto _ : state) rig.engine.Step(0.016);
    ::bench::SetAllocationsPer(state, before);
}
BENCHMARK(BM_EmptyFrameWithList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
