#pragma once

#include "backends/SdlTtfFontFace.h"
#include "platform_if/FontEngine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace lumbera {

// Several faces used as one: each character is measured and drawn with the first face that has a glyph for
// it (with the first face's replacement glyph when none has), so a Latin face and a CJK face together cover
// mixed text. Lines sit on one baseline; the vertical metrics are the largest of the faces'. Used from one
// thread at a time.
class FontChainFace : public IFontFace {
public:
    explicit FontChainFace(std::vector<std::shared_ptr<const SdlTtfFontFace>> faces);

    FontMetrics Metrics(int pixelSize) const override;
    TextExtent MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const override;
    size_t FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const override;
    PixelImage RenderLine(std::string_view utf8, int pixelSize, FontStyle style) const override;
    bool Glyph(char32_t codePoint, int pixelSize, FontStyle style, GlyphBitmap& out) const override;
    // Kerning only between two characters of the same face.
    float Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const override;

private:
    // Bytes [begin, end) of a line that one face shows.
    struct Run {
        size_t face;
        size_t begin;
        size_t end;
    };
    // The runs of utf8, in a buffer reused from call to call.
    const std::vector<Run>& Runs(std::string_view utf8) const;
    size_t FaceFor(char32_t codePoint) const;

    std::vector<std::shared_ptr<const SdlTtfFontFace>> faces_;
    mutable std::vector<Run> runs_;
};

} // namespace lumbera
