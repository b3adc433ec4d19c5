// A cached asset load from Lua: what a script pays for ResourceMgr.Instance:LoadTexture(bundle, asset) once the
// texture is in the object cache. It should be the bound call plus one map lookup: compare with
// HasWhiteBundle (the same call shape and one lookup, returning a flag), and with the C++ call alone.
#include "app/ScriptApis.h"
#include "backends/PngJpegImageCodec.h"
#include "content/ContentSetup.h"
#include "content/ResourceMgr.h"
#include "core/AppPaths.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"
#include "script/state/ScriptApiRegistry.h"
#include "script/state/ScriptState.h"
#include "tools/BundleWriter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace lumbera {
namespace {

constexpr int kCallsPerRun = 1000;

constexpr const char* kLoops = R"(
local mgr = ResourceMgr.Instance
function hitLoop(n)
    local t
    for i = 1, n do t = mgr:LoadTexture("UI/Icons", "Icon") end
    return t
end
function instanceHitLoop(n)
    local t
    for i = 1, n do t = ResourceMgr.Instance:LoadTexture("UI/Icons", "Icon") end
    return t
end
function lookupLoop(n)
    local w
    for i = 1, n do w = mgr:HasWhiteBundle("ui/icons") end
    return w
end
)";

// A package folder with one bundle holding a texture, removed at the end.
class TempPackage {
public:
    TempPackage() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("lumbera-bench-resources-" + std::to_string(rd()));
        PixelImage image{2, 2, std::vector<uint8_t>(16, 255)};
        ImageEncodeResult png = PngJpegImageCodec().EncodePng(image);
        BundleWriter writer("ui/icons");
        writer.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", std::string(png.bytes.begin(), png.bytes.end()));
        BundleWriter manifest{std::string(BundleManifest::kBundleName)};
        manifest.AddManifest({{{"ui/icons", {}}}, {}});
        std::string error;
        ok_ = writer.Write(root_ / "StreamingAssets/ui/icons", error) &&
              manifest.Write(root_ / "StreamingAssets/StreamingAssets", error);
        error_ = error;
    }
    ~TempPackage() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& Root() const { return root_; }
    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }

private:
    std::filesystem::path root_;
    bool ok_ = false;
    std::string error_;
};

struct Fixture {
    TempPackage package;
    Engine engine;
    std::unique_ptr<script::ScriptState> state;

    Fixture() {
        AppPaths& paths = engine.GetServices().Set(AppPaths{});
        paths.packageDir = package.Root().string();
        paths.applicationDataPath = paths.packageDir;
        paths.writableDataDir = (package.Root() / "data").string();
        engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
        SetUpContent(engine);
        RegisterScriptApis(engine);
        auto& registry = engine.Singleton<script::ScriptApiRegistry>();
        state = std::make_unique<script::ScriptState>(engine, registry.NextGeneration(), registry.BasePaths());
        state->Start();
        state->RunString(kLoops, "=bench");
    }

    bool Warm() { return ResourceMgr::Instance(engine).LoadTexture("UI/Icons", "Icon") != nullptr; }

    void Measure(benchmark::State& bench, const char* loop) {
        if (!package.Ok() || !Warm()) {
            bench.SkipWithError(("no texture to load: " + package.Error()).c_str());
            return;
        }
        lua_State* L = state->L();
        for (auto _ : bench) {
            lua_getglobal(L, loop);
            lua_pushinteger(L, kCallsPerRun);
            if (lua_pcall(L, 1, 1, 0) != 0) {
                bench.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                break;
            }
            lua_pop(L, 1);
        }
        bench.counters["per_call"] = benchmark::Counter(static_cast<double>(bench.iterations()) * kCallsPerRun,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
};

// The cached hit through a manager handle the script keeps in a local.
void BM_LuaLoadTextureCached(benchmark::State& bench) { Fixture().Measure(bench, "hitLoop"); }
// The same through ResourceMgr.Instance each time (a handle userdata made per access).
void BM_LuaInstanceLoadTextureCached(benchmark::State& bench) { Fixture().Measure(bench, "instanceHitLoop"); }
// Same call shape, one map lookup, no object pushed.
void BM_LuaHasWhiteBundle(benchmark::State& bench) { Fixture().Measure(bench, "lookupLoop"); }

// The C++ side alone: folding the name, forming the key in reused storage, the lookup and the checks.
void BM_CppLoadTextureCached(benchmark::State& bench) {
    Fixture f;
    if (!f.package.Ok() || !f.Warm()) {
        bench.SkipWithError("no texture to load");
        return;
    }
    ResourceMgr& mgr = ResourceMgr::Instance(f.engine);
    for (auto _ : bench) benchmark::DoNotOptimize(mgr.LoadTexture("UI/Icons", "Icon"));
}

BENCHMARK(BM_LuaLoadTextureCached);
BENCHMARK(BM_LuaInstanceLoadTextureCached);
BENCHMARK(BM_LuaHasWhiteBundle);
BENCHMARK(BM_CppLoadTextureCached);

} // namespace
} // namespace lumbera

BENCHMARK_MAIN();
