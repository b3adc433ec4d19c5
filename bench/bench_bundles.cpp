// Opening a bundle of 1,000 small assets and loading all of them, against reading the same files from a plain
// folder. The bundle is made with BundleWriter in a temporary folder at start and both sides are read once
// before timing, so both read from a warm file cache; each side ends with all 1,000 assets' bytes in memory.
// A summary at the end prints the ratios.
#include "BestTimeReporter.h"
#include "engine/assets/TextAsset.h"
#include "engine/bundle/BundleFile.h"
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
#include <vector>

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
            files_.push_back(name + ".lua");
            writer.AddFileAsset(name, AssetKind::Text, name + ".lua", std::move(text));
        }
        std::string error;
        ok_ = writer.Write(BundlePath(), error);
        if (!ok_) std::fprintf(stderr, "bench_bundles: cannot write the bundle: %s\n", error.c_str());
        // Warm the file cache for both sides.
        std::vector<std::string> texts;
        if (!ReadFolder(texts)) ok_ = false;
        std::ifstream whole(BundlePath(), std::ios::binary);
        std::string bundle((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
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
    // The asset files by name, as the bundle index lists them.
    const std::vector<std::string>& Files() const { return files_; }

    // Every file of the folder into texts, one plain open and read each.
    bool ReadFolder(std::vector<std::string>& texts) const {
        texts.clear();
        texts.reserve(files_.size());
        const fs::path folder = Folder();
        for (const std::string& file : files_) {
            std::ifstream in(folder / file, std::ios::binary | std::ios::ate);
            if (!in) return false;
            std::string text(size_t(in.tellg()), '\0');
            in.seekg(0);
            if (!in.read(text.data(), std::streamsize(text.size()))) return false;
            texts.push_back(std::move(text));
        }
        return true;
    }

private:
    fs::path root_;
    std::vector<std::string> files_;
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

// The archive alone: the directory, the index and every entry's bytes, without making engine assets.
void ArchiveReadAll(benchmark::State& state, const Fixture& fixture) {
    if (!fixture.Ok()) return state.SkipWithError("no bundle");
    const std::string path = fixture.BundlePath().string();
    std::vector<std::string> texts;
    for (auto _ : state) {
        BundleFile file = BundleFile::Read(path);
        if (!file.archive) return state.SkipWithError("bundle did not open");
        texts.assign(fixture.Files().size(), {});
        std::string error;
        for (size_t i = 0; i < texts.size(); ++i)
            if (!file.archive->Read(fixture.Files()[i], texts[i], error)) return state.SkipWithError("entry missing");
        benchmark::DoNotOptimize(texts.back().data());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
    state.SetBytesProcessed(int64_t(state.iterations() * fixture.Bytes()));
}

void FolderReadAll(benchmark::State& state, const Fixture& fixture) {
    if (!fixture.Ok()) return state.SkipWithError("no files");
    std::vector<std::string> texts;
    for (auto _ : state) {
        if (!fixture.ReadFolder(texts)) return state.SkipWithError("files missing");
        benchmark::DoNotOptimize(texts.back().data());
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
    state.SetBytesProcessed(int64_t(state.iterations() * fixture.Bytes()));
}

// The summary of ratios printed after the runs.
class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        auto folder = best_.find("BM_FolderReadAll");
        if (folder == best_.end()) return;
        std::printf("\n%d small assets, plain folder read %.0f us (ratios against it):\n", kAssets, folder->second);
        for (const char* name : {"BM_BundleOpenAndLoadAll", "BM_ArchiveReadAll", "BM_BundleOpenOnly"})
            if (auto it = best_.find(name); it != best_.end())
                std::printf("  %-24s %6.0f us  ratio %.2f\n", name + 3, it->second, it->second / folder->second);
    }
};

} // namespace
} // namespace lumbera

int main(int argc, char** argv) {
    using namespace lumbera;
    Fixture fixture;
    auto add = [&](const char* name, void (*fn)(benchmark::State&, const Fixture&)) {
        benchmark::RegisterBenchmark(name, [&fixture, fn](benchmark::State& s) {
            fn(s, fixture);
        })->Unit(benchmark::kMicrosecond);
    };
    add("BM_BundleOpenAndLoadAll", BundleOpenAndLoadAll);
    add("BM_BundleOpenOnly", BundleOpenOnly);
    add("BM_ArchiveReadAll", ArchiveReadAll);
    add("BM_FolderReadAll", FolderReadAll);
    SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
