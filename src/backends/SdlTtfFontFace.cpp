/*
 * Implements a font face that turns text into sizes, glyph bitmaps and line images through
 * SDL_ttf. Open checks the bytes by opening them at a probe size; the measuring and drawing
 * methods then ask FontAt for a TTF_Font, which comes from a small cache or from OpenSize. The
 * const methods change that cache and a shared text buffer, so a font pointer holds only until a
 * later FontAt call evicts it, and a terminated text only until the next Terminated call. Drawn
 * pixels are white with the coverage in alpha.
 */
#include "backends/SdlTtfFontFace.h"

#include "backends/LineText.h"
#include "backends/TtfLibrary.h"

#include <algorithm>
#include <cstring>

namespace lumbera {

namespace {
// The size a face is first opened at to tell whether its bytes are a font.
constexpr int kProbeSize = 16;

bool InRange(int pixelSize) { return pixelSize >= 1 && pixelSize <= SdlTtfFontFace::kMaxPixelSize; }

int TtfStyle(FontStyle style) {
    switch (style) {
    case FontStyle::Normal:
        break;
    case FontStyle::Bold:
        return TTF_STYLE_BOLD;
    case FontStyle::Italic:
        return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic:
        return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    }
    return TTF_STYLE_NORMAL;
}

} // namespace

// The probe font is not thrown away: it stays as the first cache entry, where Provides finds it.
// When the probe fails, the half-made face is destroyed with an empty cache and error holds the
// reason.
std::unique_ptr<SdlTtfFontFace> SdlTtfFontFace::Open(std::shared_ptr<TtfLibrary> library, std::string bytes,
                                                     std::string& error) {
    if (!library) {
        error = "SDL_ttf is not running";
        return nullptr;
    }
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    auto face = std::make_unique<SdlTtfFontFace>(Key{}, std::move(library), std::move(bytes));
    if (!face->OpenSize(kProbeSize, FontStyle::Normal, &error)) return nullptr;
    return face;
}

SdlTtfFontFace::SdlTtfFontFace(Key, std::shared_ptr<TtfLibrary> library, std::string bytes)
    : library_(std::move(library)), bytes_(std::move(bytes)) {
    sizes_.reserve(kMaxSizes);
}

SdlTtfFontFace::~SdlTtfFontFace() {
    // Closing happens in the destructor body, while bytes_ and library_ still exist: the fonts
    // read from the bytes, and SDL_ttf must still be running to close them.
    for (const Sized& s : sizes_) TTF_CloseFont(s.font);
}

// Opens one more font and makes it the latest cache entry. Eviction comes only after the open has
// succeeded, so a failure leaves the cache as it was. With 8 fonts open, a ninth closes the one
// with the smallest lastUse, and the new one lands at index 7.
TTF_Font* SdlTtfFontFace::OpenSize(int pixelSize, FontStyle style, std::string* error) const {
    // freesrc: SDL_ttf closes the stream with the font (or at once when the open fails); the bytes stay ours.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes_.data(), int(std::min<size_t>(bytes_.size(), INT32_MAX)));
    TTF_Font* font = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (!font) {
        if (error) *error = std::string("not a TrueType or OpenType font (") + TTF_GetError() + ")";
        return nullptr;
    }
    TTF_SetFontStyle(font, TtfStyle(style));
    if (sizes_.size() == size_t(kMaxSizes)) {
        auto oldest = std::min_element(sizes_.begin(), sizes_.end(),
                                       [](const Sized& a, const Sized& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        sizes_.erase(oldest);
    }
    sizes_.push_back({pixelSize, style, font, ++useClock_});
    // The erase above may have shifted the entries, so last_ is set anew to the one just added.
    last_ = sizes_.size() - 1;
    return font;
}

TTF_Font* SdlTtfFontFace::FontAt(int pixelSize, FontStyle style) const {
    auto matches = [&](const Sized& s) { return s.pixelSize == pixelSize && s.style == style; };
    // Runs of calls with one size and style end here without a search. Skipping the range check is
    // fine, since only sizes in range get into the cache.
    if (last_ < sizes_.size() && matches(sizes_[last_])) {
        sizes_[last_].lastUse = ++useClock_;
        return sizes_[last_].font;
    }
    if (!InRange(pixelSize)) return nullptr;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        if (!matches(sizes_[i])) continue;
        last_ = i;
        // Each hit takes a new clock value, which is what keeps fonts in use from being evicted as
        // the oldest.
        sizes_[i].lastUse = ++useClock_;
        return sizes_[i].font;
    }
    return OpenSize(pixelSize, style, nullptr);
}

const char* SdlTtfFontFace::Terminated(std::string_view utf8) const {
    scratch_.assign(utf8.data(), utf8.size());
    return scratch_.c_str();
}

FontMetrics SdlTtfFontFace::Metrics(int pixelSize) const {
    TTF_Font* font = FontAt(pixelSize);
    if (!font) return {};
    // SDL_ttf gives the descent as a negative number below the baseline; negated, -5 becomes a
    // depth of 5.
    return {float(TTF_FontAscent(font)), float(-TTF_FontDescent(font)), float(TTF_FontLineSkip(font))};
}

TextExtent SdlTtfFontFace::MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const {
    TTF_Font* font = FontAt(pixelSize, style);
    if (!font) return {};
    // An empty line has no width but keeps the height of the font, so it still takes up a row.
    if (utf8.empty()) return {0, float(TTF_FontHeight(font))};
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, Terminated(utf8), &w, &h) != 0) return {};
    return {float(w), float(h)};
}

size_t SdlTtfFontFace::FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const {
    TTF_Font* font = FontAt(pixelSize, style);
    if (!font) return 0;
    // FitPrefix asks for the width of prefixes by byte count; each is copied into the scratch
    // buffer, since SDL_ttf needs a terminating NUL that a cut in the middle of the text lacks. A
    // prefix that cannot be measured counts as zero wide.
    return FitPrefix(utf8, maxWidth, [&](size_t bytes) {
        int w = 0;
        int h = 0;
        return TTF_SizeUTF8(font, Terminated(utf8.substr(0, bytes)), &w, &h) == 0 ? float(w) : 0.0f;
    });
}

bool SdlTtfFontFace::Provides(char32_t codePoint) const {
    // Whether a glyph exists does not depend on the size, so the probe size serves for all. If it
    // was evicted meanwhile, FontAt opens it again, which may evict another.
    TTF_Font* font = FontAt(kProbeSize);
    return font && TTF_GlyphIsProvided32(font, codePoint) != 0;
}

bool SdlTtfFontFace::Glyph(char32_t codePoint, int pixelSize, FontStyle style, GlyphBitmap& out) const {
    TTF_Font* font = FontAt(pixelSize, style);
    if (!font) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
    // Until here a failure leaves out untouched; from here on it has been reset, even when the
    // result is false.
    out = GlyphBitmap{};
    out.advance = float(advance);
    if (maxX <= minX || maxY <= minY) return true; // blank: nothing to draw, only the advance
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255});
    if (!surface) return false;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        return false;
    }
    auto alphaAt = [&](int x, int y) {
        uint32_t argb;
        // Rows are pitch bytes apart, which can be more than width * 4. The copy avoids reading a
        // uint32_t through a byte pointer that may not be aligned for it.
        std::memcpy(
            &argb,
            reinterpret_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch) + size_t(x) * 4, 4);
        return uint8_t(argb >> 24);
    };
    // Only the covered box goes into the bitmap: the surface is as tall as the font, mostly empty.
    int x0 = surface->w, x1 = -1, y0 = surface->h, y1 = -1;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (alphaAt(x, y)) {
                // The box starts inside out (x0 at the width, x1 at -1), so the first covered
                // pixel sets all four edges and x1 < x0 afterwards means that none was found.
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) {
        PixelImage& image = out.image;
        image.width = x1 - x0 + 1;
        image.height = y1 - y0 + 1;
        image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
        uint8_t* px = image.rgba.data();
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, px += 4) {
                px[0] = px[1] = px[2] = 255;
                px[3] = alphaAt(x, y);
            }
        // The surface's top row lies at the ascent; its first column where the glyph reaches left of the pen.
        out.left = std::min(minX, 0) + x0;
        // With an ascent of 20 and the first covered row at 5, top is 15 rows above the baseline.
        // For left, a minX of -2 and x0 of 0 give -2, while a minX of 3 adds nothing, because x0
        // already counts the gap.
        out.top = TTF_FontAscent(font) - y0;
    }
    SDL_FreeSurface(surface);
    return true;
}

float SdlTtfFontFace::Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const {
    TTF_Font* font = FontAt(pixelSize, style);
    if (!font) return 0;
    const int k = TTF_GetFontKerningSizeGlyphs32(font, left, right);
    return k > 0 || k < 0 ? float(k) : 0.0f;
}

PixelImage SdlTtfFontFace::RenderLine(std::string_view utf8, int pixelSize, FontStyle style) const {
    TTF_Font* font = FontAt(pixelSize, style);
    if (!font || utf8.empty()) return {};
    const char* text = Terminated(utf8);
    int w = 0;
    int h = 0;
    // The size is checked before drawing, so an overlong line never gets a surface allocated.
    if (TTF_SizeUTF8(font, text, &w, &h) != 0 || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return {};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!surface) return {};
    PixelImage image;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && surface->w > 0 && surface->h > 0) {
        image.width = surface->w;
        image.height = surface->h;
        image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
            uint8_t* out = &image.rgba[size_t(y) * size_t(image.width) * 4];
            for (int x = 0; x < image.width; ++x) {
                uint32_t argb;
                std::memcpy(&argb, row + size_t(x) * 4, 4);
                out[0] = out[1] = out[2] = 255;
                out[3] = uint8_t(argb >> 24);
                out += 4;
            }
        }
    }
    SDL_FreeSurface(surface);
    return image;
}

} // namespace lumbera
