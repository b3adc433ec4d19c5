#pragma once

#include "platform_if/FontEngine.h"
#include "platform_if/RenderDevice.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lumbera {

// Which glyph: of which font, rasterised at which pixel size and style.
struct GlyphKey {
    uint64_t font = 0;
    int pixelSize = 0;
    FontStyle style = FontStyle::Normal;
    char32_t codePoint = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const noexcept {
        uint64_t h = k.font * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(uint32_t(k.pixelSize)) << 40) ^ (uint64_t(k.style) << 36) ^ uint64_t(k.codePoint);
        return size_t(h ^ (h >> 29));
    }
};

// A glyph the atlas holds: where its bitmap lies in the atlas image (none for a blank glyph), and how it sits
// on the pen (see GlyphBitmap).
struct AtlasGlyph {
    std::optional<PixelRect> rect; // in atlas pixels, x right and y down from the image's top-left
    int left = 0;
    int top = 0;
    float advance = 0;
};

// One image shared by the glyphs of every text, packed on shelves (rows of glyphs of about one height), with
// a white block in its corner so that untextured quads draw from the same texture as text. When a glyph does
// not fit, the atlas first grows (doubling its side up to maxSide, keeping what it holds in place); once it
// is at its largest it starts over empty. The caller draws what it built from the old contents before
// either: quads carry UV coordinates of one size and contents.
class GlyphAtlas {
public:
    static constexpr int kStartSide = 512;
    static constexpr int kMaxSide = 2048;

    explicit GlyphAtlas(int startSide = kStartSide, int maxSide = kMaxSide);

    const AtlasGlyph* Find(const GlyphKey& key) const;
    // Puts the glyph in; null when there is no room for its bitmap (nothing changes then).
    const AtlasGlyph* Add(const GlyphKey& key, const GlyphBitmap& glyph);
    // Makes room after Add found none: grows when it can, else starts over. Every glyph pointer is stale after.
    void MakeRoom();

    const PixelImage& Image() const { return image_; }
    int Side() const { return image_.width; }
    // Texture coordinates of a white texel (u right, v down).
    glm::vec2 WhiteUv() const;
    size_t Glyphs() const { return glyphs_.size(); }
    // How many times the atlas was full at its largest and started over.
    int StartsOver() const { return startsOver_; }

    // The part of the image changed since the last call (none when nothing changed) and whether the image's
    // size changed since then, so that the whole texture must be stored anew.
    struct Changes {
        std::optional<PixelRect> region;
        bool resized = false;
    };
    Changes TakeChanges();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0; // where the next glyph goes
    };
    void Clear(int side);
    std::optional<PixelRect> Place(int width, int height);
    void Touch(const PixelRect& r);

    int maxSide_;
    PixelImage image_;
    std::vector<Shelf> shelves_;
    int shelvesBottom_ = 0; // first row below every shelf
    std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> glyphs_;
    std::optional<PixelRect> dirty_;
    bool resized_ = true;
    int startsOver_ = 0;
};

} // namespace lumbera
