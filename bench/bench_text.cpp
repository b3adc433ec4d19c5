// The preferred width of a text label holding a 20-character mixed Latin and Chinese text, read with the
// measurement cached (the text unchanged since the last read, as layout reads it every frame) and uncached
// (the text changed before every read), against the bare SDL_ttf call that measures the same text with one
// font. The label measures with the client's default font: a Latin face chained before the CJK one, so a
// mixed text takes one SDL_ttf call per run of either script. A summary at the end prints the ratios.
#include "BestTimeReporter.h"
#include "backends/SdlTtfFontEngine.h"
#include "base/FileRead.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace lumbera {
namespace {

constexpr int kSize = 20;
// 20 characters: 5 Latin, 4 Chinese, 5 Latin, 6 Chinese.
const std::string kText = "Hello友情提示World当前有文件需要";
const std::string kOther = "World友情提示Hello当前有文件需要"; // the same length, for the uncached reads

// A label on a UI rectangle, measuring without wrapping.
struct Rig {
    Rig() {
        engine.GetServices().fonts.Wire(std::make_shared<SdlTtfFontEngine>());
        SceneObject* o = engine.CreateObject("Label");
        o->AddComponent<RectTransform>();
        text = o->AddComponent<Text>();
        text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        text->SetFontSize(kSize);
        text->SetText(kText);
    }
    Engine engine;
    Text* text = nullptr;
};

void BM_PreferredWidthCached(benchmark::State& state) {
    Rig rig;
    if (rig.text->PreferredWidth() <= 0) state.SkipWithError("no default font");
    for (auto _ : state) benchmark::DoNotOptimize(rig.text->PreferredWidth());
}

void BM_PreferredWidthUncached(benchmark::State& state) {
    Rig rig;
    if (rig.text->PreferredWidth() <= 0) state.SkipWithError("no default font");
    bool flip = false;
    for (auto _ : state) {
        rig.text->SetText(flip ? kText : kOther);
        flip = !flip;
        benchmark::DoNotOptimize(rig.text->PreferredWidth());
    }
}

// One TTF_SizeUTF8 of the whole text on the CJK font at the label's size (its Latin letters measured as the
// font's replacement glyph).
void BM_BareTtfSizeUtf8(benchmark::State& state) {
    SdlTtfFontEngine fonts;
    std::string path;
    for (const DefaultFontFiles& entry : SdlTtfFontEngine::KnownDefaultFonts())
        for (const std::string& file : entry.files)
            if (entry.what == "CJK" && path.empty() && std::filesystem::exists(file)) path = file;
    std::string error;
    auto bytes = ReadWholeFile(path);
    auto face = bytes ? fonts.OpenFace(std::move(*bytes), error) : nullptr;
    TTF_Font* font = face ? face->FontAt(kSize) : nullptr;
    if (!font) {
        state.SkipWithError("no CJK font");
        return;
    }
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(font, kText.c_str(), &w, &h);
        benchmark::DoNotOptimize(w);
    }
}

BENCHMARK(BM_PreferredWidthCached);
BENCHMARK(BM_PreferredWidthUncached);
BENCHMARK(BM_BareTtfSizeUtf8);

// The summary of ratios printed after the runs.
class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        auto bare = best_.find("BM_BareTtfSizeUtf8");
        if (bare == best_.end()) return;
        std::printf("\npreferred width of a 20-character mixed text against one bare TTF_SizeUTF8 (%.0f ns):\n",
                    bare->second);
        for (const auto& [name, what] :
             {std::pair{"BM_PreferredWidthCached", "cached  "}, std::pair{"BM_PreferredWidthUncached", "uncached"}}) {
            auto it = best_.find(name);
            if (it == best_.end()) continue;
            std::printf("  %s %9.1f ns, ratio %.3f\n", what, it->second, it->second / bare->second);
        }
    }
};

} // namespace
} // namespace lumbera

int main(int argc, char** argv) {
    lumbera::SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
