// Lays out arbitrary bytes as a label's text (scripts and downloaded content set texts) with the default font
// at a width the first bytes pick: every line is a piece of the text in order, never a crash or a loop.
#include "backends/SdlTtfFontEngine.h"
#include "engine/assets/Font.h"
#include "engine/scene/Engine.h"
#include "engine/ui/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The font engine reads the default font files once; each input gets an engine of its own.
    static const auto fonts = std::make_shared<lumbera::SdlTtfFontEngine>();
    lumbera::Engine engine;
    engine.GetServices().fonts.Wire(fonts);
    const lumbera::Font* font = lumbera::Font::Default(engine);
    if (size < 2) return 0;
    lumbera::TextLayoutSettings settings;
    settings.fontSize = 1 + data[0] % 40;
    settings.wrapWidth = float(data[1]) * 2.0f;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    lumbera::TextLayout layout = lumbera::LayOutText(text, font, settings);
    size_t end = 0;
    for (const lumbera::TextLine& line : layout.lines) {
        if (line.begin < end || line.begin + line.length > text.size()) __builtin_trap();
        end = line.begin + line.length;
    }
    if (!text.empty() && layout.lines.empty()) __builtin_trap();
    return 0;
}
