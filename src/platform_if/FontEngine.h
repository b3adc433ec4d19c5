#pragma once

#include "platform_if/ImageCodec.h"

#include <memory>
#include <string>
#include <string_view>

namespace lumbera {

// Size of a laid-out run of text in pixels at one font size.
struct TextExtent {
    float width = 0;
    float height = 0;
};

// Vertical metrics of a face at one size, in pixels: ascent above the baseline, descent below it (positive),
// and the distance from one baseline to the next.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineHeight = 0;
};

// How glyphs are drawn; bold and italic widen or slant the face's own glyphs where it has no bold or italic
// of its own.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// One character drawn on its own: white with coverage in alpha (empty for a blank glyph such as a space),
// placed from the pen position on the baseline: left pixels to the right, top pixels above. The pen then
// moves on by advance.
struct GlyphBitmap {
    PixelImage image;
    int left = 0;
    int top = 0;
    float advance = 0;
};

// One opened font face. Sizes are in pixels; text is UTF-8. Characters the face lacks are measured with its
// replacement glyph. Implementations throw nothing.
class IFontFace {
public:
    virtual ~IFontFace() = default;
    virtual FontMetrics Metrics(int pixelSize) const = 0;
    // The extent of one line (no wrapping; a line break counts as a character).
    virtual TextExtent MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const = 0;
    // How many bytes of utf8, from its start and ending on a character boundary, fit into maxWidth pixels
    // on one line (0 when not even the first character fits).
    virtual size_t FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const = 0;
    // One line drawn as white glyphs whose alpha is their coverage (a drawing tints them with the text's
    // colour), MeasureLine's size. An empty image when there is nothing to draw or the face cannot draw.
    virtual PixelImage RenderLine(std::string_view utf8, int pixelSize, FontStyle style) const {
        (void)utf8;
        (void)pixelSize;
        (void)style;
        return {};
    }
    // One character for glyph-by-glyph drawing; false when the size is out of range or the face cannot draw.
    // A character the face lacks draws as its replacement glyph.
    virtual bool Glyph(char32_t codePoint, int pixelSize, FontStyle style, GlyphBitmap& out) const {
        (void)codePoint;
        (void)pixelSize;
        (void)style;
        (void)out;
        return false;
    }
    // The extra pen movement between two characters drawn one after the other (negative pulls them closer).
    virtual float Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const {
        (void)left;
        (void)right;
        (void)pixelSize;
        (void)style;
        return 0;
    }
};

// Opens font faces from font file bytes (TrueType or OpenType). Implementations throw nothing: a face that
// does not open gives null and the reason in error.
class IFontEngine {
public:
    virtual ~IFontEngine() = default;
    virtual std::unique_ptr<IFontFace> Open(std::string bytes, std::string& error) const = 0;
    // The face that text with no font of its own uses (one that covers Chinese as well as Latin). Null with
    // the reason in error when there is none; with a face, error is empty or says in one line what the face
    // lacks (a font it would have chained but could not find).
    virtual std::shared_ptr<const IFontFace> DefaultFace(std::string& error) const = 0;
};

} // namespace lumbera
