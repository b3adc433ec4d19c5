// A frame's shot against 200 creatures from Lua: whether the bullet is inside each creature's outline
// (PolygonIsContainPoint) and where the shot line bounces off it (CalculateReflection), through the native
// component, against the same two tests written in plain Lua over the same screen points. The plain-Lua side
// gets the outlines and the shot already projected to the screen (it has no camera), so the native side's figure
// includes projecting the shot's points every call, and the outline points whenever a placement changed since the
// creature's last query. The moving-scene run changes a placement before every frame (as swimming creatures do),
// so each creature's outline is projected again in its first query of the frame. A summary prints the times per
// frame and the ratios.
#include "BenchClient.h"
#include "BestTimeReporter.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "scene/EntityFlash.h"
#include "script/state/ScriptHost.h"
#include "script/state/ScriptState.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace lumbera::bench {
namespace {

constexpr int kCreatures = 200;
constexpr int kShots = 64; // frames cycle through this many shots

// Both sides: `Frame(k)` runs shot k against every creature and leaves the counts in `hits` and `bounces`.
constexpr const char* kSetUpLua = R"lua(
local cam = Camera.main
local fishes, outlines = {}, {}
for i = 1, CREATURES do
    local flash = SceneObject.Find("Fish" .. i):GetComponent("EntityFlash")
    fishes[i] = flash
    local o = {}
    for _, name in ipairs({"forward", "bottom", "back", "top"}) do
        local p = cam:WorldToScreenPoint(flash.gameObject.transform:Find(name).position)
        o[#o + 1] = {p.x, p.y, p.z}
    end
    outlines[i] = o
end
local from = Vector3.New(0, -6.4, 0)
local shots, screenShots = {}, {}
local fromScreen = cam:WorldToScreenPoint(from)
for k = 1, SHOTS do
    local to = Vector3.New(-3.4 + 6.8 * (k - 1) / (SHOTS - 1), 6.0 - 12.0 * ((k * 7) % SHOTS) / SHOTS, 0)
    shots[k] = to
    local s = cam:WorldToScreenPoint(to)
    screenShots[k] = {s.x, s.y, s.z}
end
local fromS = {fromScreen.x, fromScreen.y, fromScreen.z}

function NativeFrame(k)
    local to = shots[k % SHOTS + 1]
    local h, b = 0, 0
    for i = 1, CREATURES do
        local f = fishes[i]
        if f:PolygonIsContainPoint(to, cam) then h = h + 1 end
        local r = f:CalculateReflection(from, to, 0.5, cam)
        if r.x ~= 0 or r.y ~= 0 or r.z ~= 0 then b = b + 1 end
    end
    hits, bounces = h, b
end

local function contains(px, py, o)
    local n, crossings = #o, 0
    for i = 1, n do
        local a, c = o[i], o[i % n + 1]
        local ay, cy = a[2], c[2]
        if ((py >= ay and py < cy) or (py < ay and py >= cy)) and px < a[1] + (c[1] - a[1]) * ((py - ay) / (cy - ay)) then
            crossings = crossings + 1
        end
    end
    return crossings % 2 == 1
end

local function opposite(u, v) return (u > 0 and v < 0) or (u < 0 and v > 0) end

local function crosses(p1, p2, p3, p4)
    local dx, dy = p2[1] - p1[1], p2[2] - p1[2]
    if not opposite(dy * (p3[1] - p1[1]) - dx * (p3[2] - p1[2]), dy * (p4[1] - p1[1]) - dx * (p4[2] - p1[2])) then
        return false
    end
    local ex, ey = p4[1] - p3[1], p4[2] - p3[2]
    return opposite((p1[1] - p3[1]) * ey - (p1[2] - p3[2]) * ex, (p2[1] - p3[1]) * ey - (p2[2] - p3[2]) * ex)
end

local function unit(x, y, z)
    local l = math.sqrt(x * x + y * y + z * z)
    if l <= 0.00001 then return 0, 0, 0 end
    return x / l, y / l, z / l
end

local function reflection(s, e, o)
    local n = #o
    for i = 1, n do
        local a, c = o[i], o[i % n + 1]
        if crosses(s, e, a, c) then
            local dx, dy, dz = unit(e[1] - s[1], e[2] - s[2], e[3] - s[3])
            local ex, ey, ez = unit(c[1] - a[1], c[2] - a[2], c[3] - a[3])
            local k2 = 2 * (ex * dx + ey * dy + ez * dz)
            return k2 * ex - dx, k2 * ey - dy, k2 * ez - dz
        end
    end
    return 0, 0, 0
end

function PlainFrame(k)
    local to = screenShots[k % SHOTS + 1]
    local h, b = 0, 0
    for i = 1, CREATURES do
        local o = outlines[i]
        if contains(to[1], to[2], o) then h = h + 1 end
        local x, y, z = reflection(fromS, to, o)
        if x ~= 0 or y ~= 0 or z ~= 0 then b = b + 1 end
    end
    hits, bounces = h, b
end
)lua";

struct GeometryRig : BenchClient {
    GeometryRig() : BenchClient("geometry", SetUp) {
        mover = &engine.CreateObject("Mover")->GetTransform();
        SceneObject* eye = engine.CreateObject("Main Camera");
        eye->GetTransform().SetPosition({0, 0, -10});
        Camera* camera = eye->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(6.4f);
        for (int i = 0; i < kCreatures; ++i) {
            SceneObject* fish = engine.CreateObject("Fish" + std::to_string(i + 1));
            fish->GetTransform().SetPosition({-3.2f + 0.71f * float(i % 10), -6.0f + 0.63f * float(i / 10), 0});
            fish->GetTransform().SetLocalEulerAngles({0, 0, float((i * 37) % 360)});
            fish->AddComponent<EntityFlash>()->OnCreateBorder(0.3f, 0.12f);
        }
        script::ScriptHost* host = engine.ComponentSingletonSlot<script::ScriptHost>().Get();
        state = host ? host->State() : nullptr;
        if (!state ||
            !state->RunString("CREATURES, SHOTS = " + std::to_string(kCreatures) + ", " + std::to_string(kShots),
                              "=bench") ||
            !state->RunString(kSetUpLua, "=bench_geometry"))
            throw std::runtime_error("bench geometry scripts did not run");
        // Both sides must agree before either is timed.
        for (int k = 0; k < kShots; ++k) {
            const auto native = Counts("NativeFrame", k);
            const auto plain = Counts("PlainFrame", k);
            if (native != plain)
                throw std::runtime_error("shot " + std::to_string(k) + ": native and plain Lua disagree");
            totalHits += native.first;
            totalBounces += native.second;
        }
    }

    void Call(const char* fn, int k) {
        lua_State* L = state->L();
        lua_getglobal(L, fn);
        lua_pushinteger(L, k);
        if (lua_pcall(L, 1, 0, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
    }
    std::pair<int, int> Counts(const char* fn, int k) {
        Call(fn, k);
        lua_State* L = state->L();
        lua_getglobal(L, "hits");
        lua_getglobal(L, "bounces");
        const std::pair<int, int> out{int(lua_tointeger(L, -2)), int(lua_tointeger(L, -1))};
        lua_pop(L, 2);
        return out;
    }

    script::ScriptState* state = nullptr;
    Transform* mover = nullptr; // any placement change makes the outlines' projections stale
    int totalHits = 0;
    int totalBounces = 0;

private:
    static void SetUp(BenchClient& c) {
        const fs::path lua = c.Lua();
        WriteIdleGame(lua);
    }
};

void RunFrames(benchmark::State& state, const char* fn, bool moving = false) {
    GeometryRig rig;
    int k = 0;
    for (auto _ : state) {
        if (moving) rig.mover->SetPosition({float(k % 2), 0, 0});
        rig.Call(fn, k++);
    }
    state.counters["hits/64 shots"] = rig.totalHits;
    state.counters["bounces/64 shots"] = rig.totalBounces;
}

void BM_NativeGeometryFromLua(benchmark::State& state) { RunFrames(state, "NativeFrame"); }
BENCHMARK(BM_NativeGeometryFromLua)->Unit(benchmark::kMicrosecond);

void BM_NativeGeometryFromLuaMovingScene(benchmark::State& state) { RunFrames(state, "NativeFrame", true); }
BENCHMARK(BM_NativeGeometryFromLuaMovingScene)->Unit(benchmark::kMicrosecond);

// The baseline: the same tests in plain Lua.
void BM_PlainLuaGeometry(benchmark::State& state) { RunFrames(state, "PlainFrame"); }
BENCHMARK(BM_PlainLuaGeometry)->Unit(benchmark::kMicrosecond);

class GeometryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        const double native = Best("BM_NativeGeometryFromLua");
        const double moving = Best("BM_NativeGeometryFromLuaMovingScene");
        const double plain = Best("BM_PlainLuaGeometry");
        if (native <= 0 || moving <= 0 || plain <= 0) return;
        std::printf("\nOne shot against %d creatures per frame: native from Lua %.1f us (moving scene %.1f us), "
                    "plain Lua %.1f us; native / plain = %.2f (moving scene %.2f)\n",
                    kCreatures, native, moving, plain, native / plain, moving / plain);
    }
};

} // namespace
} // namespace lumbera::bench

int main(int argc, char** argv) {
    lumbera::bench::GeometryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
