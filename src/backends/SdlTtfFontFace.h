#pragma once

#include "platform_if/FontEngine.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class TtfLibrary;

// A face over SDL_ttf, opened from file bytes that it keeps (FreeType reads them for as long as the face
// lives). One TTF_Font per pixel size and style, so each keeps its own glyph cache; the least recently used
// of them is closed when more than kMaxSizes are open. Sizes outside 1..kMaxPixelSize measure and draw as
// nothing. Used from one thread at a time.
class SdlTtfFontFace : public IFontFace {
public:
    static constexpr int kMaxSizes = 8;
    static constexpr int kMaxPixelSize = 1024;
    // The widest or tallest line RenderLine draws; a longer one gives an empty image.
    static constexpr int kMaxImageSide = 16384;

    // Only Open makes faces; the key keeps the constructor to it while make_unique can reach it.
    class Key {
        friend class SdlTtfFontFace;
        Key() = default;
    };

    // Null with error when the bytes are not a font SDL_ttf can open.
    static std::unique_ptr<SdlTtfFontFace> Open(std::shared_ptr<TtfLibrary> library, std::string bytes,
                                                std::string& error);
    SdlTtfFontFace(Key, std::shared_ptr<TtfLibrary> library, std::string bytes);
    ~SdlTtfFontFace() override;
    SdlTtfFontFace(const SdlTtfFontFace&) = delete;
    SdlTtfFontFace& operator=(const SdlTtfFontFace&) = delete;

    FontMetrics Metrics(int pixelSize) const override;
    TextExtent MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const override;
    PixelImage RenderLine(std::string_view utf8, int pixelSize, FontStyle style) const override;
    size_t FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const override;
    bool Glyph(char32_t codePoint, int pixelSize, FontStyle style, GlyphBitmap& out) const override;
    float Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const override;

    // Whether the face has a glyph of its own for the character.
    bool Provides(char32_t codePoint) const;

    // The SDL_ttf font of that size and style (opened on demand); null for a size out of range or when it
    // fails.
    TTF_Font* FontAt(int pixelSize, FontStyle style = FontStyle::Normal) const;

private:
    struct Sized {
        int pixelSize = 0;
        FontStyle style = FontStyle::Normal;
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };

    TTF_Font* OpenSize(int pixelSize, FontStyle style, std::string* error) const;
    // utf8 with a terminating NUL, in a buffer reused from call to call.
    const char* Terminated(std::string_view utf8) const;

    std::shared_ptr<TtfLibrary> library_;
    const std::string bytes_;
    mutable std::vector<Sized> sizes_;
    mutable size_t last_ = 0; // index into sizes_ of the one used last
    mutable uint64_t useClock_ = 0;
    mutable std::string scratch_;
};

} // namespace lumbera
