// Opening a bundle of 1,000 small assets and loading all of them, against reading the same files from a plain
// folder. The bundle is made with BundleWriter in a temporary folder at start; both sides read from a warm file
// cache. A summary at the end prints the ratio.
#include "engine/assets/TextAsset.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/scene/Engine.h"
#include "tools/BundleWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace lumbera {
namespace {

namespace fs = std::filesystem;

constexpr int kAssets = 1000;

// The same 1,000 small texts (100 to 400 bytes, like a game's item tables) as loose files and as one bundle.
class Fixture {
public:
    Fixture() : root_(fs::temp_directory_path() / ("lumbera-bench-bundles-" + std::to_string(getpid()))) {
        fs::create_directories(Folder());
        BundleWriter writer("bench/items");
        for (int i = 0; i < kAssets; ++i) {
            std::string name = "Item" + std::to_string(i);
            std::string text = "return { id = " + std::to_string(i) + ", name = \"" + name + "\", tags = {";
            for (int t = 0; t < 10 + i % 40; ++t) text += " \"t" + std::to_string(t) + "\",";
            text += " } }\n";
            std::ofstream(Folder() / (name + ".lua"), std::ios::binary) << text;
            bytes_ += text.size();
            writer.AddFileAsset(name, AssetKind::Text, name + ".lua", std::move(text));
        }
        std::string error;
        ok_ = writer.Write(BundlePath(), error);
        if (!ok_) std::fprintf(stderr, "bench_bundles: cannot write the bundle: %s\n", error.c_str());
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    fs::path Folder() const { return root_ / "items"; }
    fs::path BundlePath() const { return root_ / "bundle"; }
    bool Ok() const { return ok_; }
    size_t Bytes() const { return bytes_; }

private:
    fs::path root_;
    bool ok_ = false;
    size_t bytes_ = 0;
};

void BundleOpenAndLoadAll(benchmark::State& state, const Fixture& fixture) {
    if (!fixture.Ok()) return state.SkipWithError("no bundle");
    Engine engine;
    const std::string path = fixture.BundlePath().string();
    for (auto _ : state) {
        ResourceBundle* bundle = ResourceBundle::Open(engine, path, "bench/items");
        if (!bundle) return state.SkipWithError("bundle did not open");
        auto assets = bundle->LoadAllAssets<TextAsset>();
        if (assets.size() != size_t(kAssets)) return state.SkipWithError("assets missing");
        benchmark::DoNotOptimize(assets.back()->Bytes().data());
        bundle->Close(true);
        engine.Step(0); // the closed bundle and its assets go at the end of the frame
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
    state.SetBytesProcessed(int64_t(state.iterations() * fixture.Bytes()));
}

void BundleOpenOnly(benchmark::State& state, const Fixture& fixture) {
    if (!fixture.Ok()) return state.SkipWithError("no bundle");
    Engine engine;
    const std::string path = fixture.BundlePath().string();
    for (auto _ : state) {
        ResourceBundle* bundle = ResourceBundle::Open(engine, path, "bench/items");
        if (!bundle) return state.SkipWithError("bundle did not open");
        bundle->Close(true);
        engine.Step(0);
    }
}

void FolderReadAll(benchmark::State& state, const Fixture& fixture) {
    for (auto _ : state) {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fixture.Folder())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            benchmark::DoNotOptimize(text.data());
            ++count;
        }
        if (count != size_t(kAssets)) return state.SkipWithError("files missing");
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
    state.SetBytesProcessed(int64_t(state.iterations() * fixture.Bytes()));
}

// Console output as usual, plus the best time of each benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double t = run.GetAdjustedRealTime();
            auto it = best_.find(run.run_name.function_name);
            if (it == best_.end() || t < it->second) best_[run.run_name.function_name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        auto bundle = best_.find("BM_BundleOpenAndLoadAll"), folder = best_.find("BM_FolderReadAll");
        if (bundle == best_.end() || folder == best_.end()) return;
        std::printf("\n%d small assets: bundle open + load all %.0f us, plain folder read %.0f us, ratio %.2f\n",
                    kAssets, bundle->second, folder->second, bundle->second / folder->second);
    }

private:
    std::map<std::string, double> best_;
};

} // namespace
} // namespace lumbera

int main(int argc, char** argv) {
    using namespace lumbera;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture fixture;
    auto add = [&](const char* name, void (*fn)(benchmark::State&, const Fixture&)) {
        benchmark::RegisterBenchmark(name, [&fixture, fn](benchmark::State& s) {
            fn(s, fixture);
        })->Unit(benchmark::kMicrosecond);
    };
    add("BM_BundleOpenAndLoadAll", BundleOpenAndLoadAll);
    add("BM_BundleOpenOnly", BundleOpenOnly);
    add("BM_FolderReadAll", FolderReadAll);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
