// Opens arbitrary bytes as a font file (what a downloaded bundle may hold) and measures and draws with what
// opens: a face or an error, sizes and images that hold together, never a crash.
#include "backends/SdlTtfFontEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lumbera::SdlTtfFontEngine fonts(std::vector<lumbera::DefaultFontFiles>{});
    std::string error;
    auto face = fonts.Open(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!face) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string text = "Hello 友情提示";
    for (int pixels : {1, 16, 64}) {
        face->Metrics(pixels);
        lumbera::TextExtent e = face->MeasureLine(text, pixels, lumbera::FontStyle::Bold);
        if (!(e.width >= 0) || !(e.height >= 0)) __builtin_trap();
        if (face->FitLine(text, pixels, lumbera::FontStyle::Normal, e.width / 2) > text.size()) __builtin_trap();
        lumbera::PixelImage image = face->RenderLine(text, pixels, lumbera::FontStyle::Normal);
        if (!image.rgba.empty() && !image.Valid()) __builtin_trap();
    }
    return 0;
}
