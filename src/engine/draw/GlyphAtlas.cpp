#include "engine/draw/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace lumbera {

namespace {
// Transparent texels around each bitmap, so that filtering at its edge reads none of a neighbour.
constexpr int kPadding = 1;
// The white block: sampled at its centre, so filtering reads only white.
constexpr int kWhiteSide = 4;
// A shelf takes a glyph up to this much shorter than itself; a shorter one opens a shelf of its own.
constexpr float kShelfSlack = 1.5f;
} // namespace

GlyphAtlas::GlyphAtlas(int startSide, int maxSide) : maxSide_(std::max(maxSide, kWhiteSide + 2 * kPadding)) {
    Clear(std::clamp(startSide, kWhiteSide + 2 * kPadding, maxSide_));
}

void GlyphAtlas::Clear(int side) {
    image_.width = image_.height = side;
    image_.rgba.assign(size_t(side) * size_t(side) * 4, 0);
    // Transparent white: filtering at a glyph's edge blends towards white, keeping the tint's colour.
    for (size_t i = 0; i < image_.rgba.size(); i += 4) image_.rgba[i] = image_.rgba[i + 1] = image_.rgba[i + 2] = 255;
    for (int y = 0; y < kWhiteSide; ++y)
        for (int x = 0; x < kWhiteSide; ++x) image_.rgba[(size_t(y) * size_t(side) + size_t(x)) * 4 + 3] = 255;
    shelves_.clear();
    shelves_.push_back({0, kWhiteSide + kPadding, kWhiteSide + kPadding});
    shelvesBottom_ = kWhiteSide + kPadding;
    glyphs_.clear();
    dirty_.reset();
    resized_ = true;
}

glm::vec2 GlyphAtlas::WhiteUv() const { return glm::vec2(float(kWhiteSide) * 0.5f) / float(Side()); }

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
    auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second;
}

std::optional<PixelRect> GlyphAtlas::Place(int width, int height) {
    const int w = width + kPadding, h = height + kPadding;
    const int side = Side();
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_)
        if (shelf.height >= h && float(shelf.height) <= float(h) * kShelfSlack + 1 && shelf.x + w <= side &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (!best) {
        if (shelvesBottom_ + h > side || w > side) return std::nullopt;
        shelves_.push_back({shelvesBottom_, h, 0});
        shelvesBottom_ += h;
        best = &shelves_.back();
    }
    PixelRect r{best->x, best->y, width, height};
    best->x += w;
    return r;
}

const AtlasGlyph* GlyphAtlas::Add(const GlyphKey& key, const GlyphBitmap& glyph) {
    AtlasGlyph entry{std::nullopt, glyph.left, glyph.top, glyph.advance};
    if (glyph.image.Valid()) {
        entry.rect = Place(glyph.image.width, glyph.image.height);
        if (!entry.rect) return nullptr;
        const PixelRect& r = *entry.rect;
        const size_t row = size_t(r.width) * 4;
        for (int y = 0; y < r.height; ++y)
            std::memcpy(&image_.rgba[(size_t(r.y + y) * size_t(Side()) + size_t(r.x)) * 4],
                        &glyph.image.rgba[size_t(y) * row], row);
        Touch(r);
    }
    return &glyphs_.insert_or_assign(key, entry).first->second;
}

void GlyphAtlas::Touch(const PixelRect& r) {
    if (!dirty_) {
        dirty_ = r;
        return;
    }
    const int x0 = std::min(dirty_->x, r.x), y0 = std::min(dirty_->y, r.y);
    const int x1 = std::max(dirty_->x + dirty_->width, r.x + r.width);
    const int y1 = std::max(dirty_->y + dirty_->height, r.y + r.height);
    dirty_ = PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void GlyphAtlas::MakeRoom() {
    const int side = Side();
    if (side >= maxSide_) {
        ++startsOver_;
        Clear(side);
        return;
    }
    // Grown: the contents keep their texel positions, the shelves gain room to the right and below.
    const int grown = std::min(side * 2, maxSide_);
    PixelImage old = std::move(image_);
    auto shelves = std::move(shelves_);
    auto glyphs = std::move(glyphs_);
    const int bottom = shelvesBottom_;
    Clear(grown);
    for (int y = 0; y < side; ++y)
        std::memcpy(&image_.rgba[size_t(y) * size_t(grown) * 4], &old.rgba[size_t(y) * size_t(side) * 4],
                    size_t(side) * 4);
    shelves_ = std::move(shelves);
    glyphs_ = std::move(glyphs);
    shelvesBottom_ = bottom;
}

GlyphAtlas::Changes GlyphAtlas::TakeChanges() {
    Changes out{dirty_, resized_};
    dirty_.reset();
    resized_ = false;
    return out;
}

} // namespace lumbera
