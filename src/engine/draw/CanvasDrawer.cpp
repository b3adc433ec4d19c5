/*
 * Turns a list of draw items into device calls for one frame. DrawFrame finds the covered items,
 * places the texts and puts their glyphs into one atlas, then draws what remains in list order.
 * Images and texts gather quads in quads_ under state_ until Submit sends them, while meshes go
 * straight to the device. Device textures, render targets and laid-out lines are cached between
 * frames, and Evict clears out the stale ones after a completed frame.
 */
#include "engine/draw/CanvasDrawer.h"

#include "engine/draw/DrawTargets.h"
#include "engine/draw/TextPlacement.h"

#include "base/Utf8.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshGraphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace lumbera {

namespace {

using draw::ToRgba;
using draw::WholePixels;

// The item's drawing state before its texture: clipped by the masks above; none when they leave nothing.
std::optional<DrawState> ClippedState(const DrawItem& item) {
    DrawState state;
    if (item.clip) {
        state.clip = WholePixels(*item.clip);
        if (!state.clip) return std::nullopt;
    }
    return state;
}

// The UV rectangle a sprite's texture rectangle gives (the rectangle counts y up; v runs down from the top).
Rect SpriteUv(const Sprite& sprite, const Texture& texture) {
    // A 32 by 32 rectangle at (64, 0) of a 128 by 64 texture gives {0.5, 0, 0.25, 0.5}.
    const Rect& r = sprite.GetRect();
    const float w = float(texture.Width()), h = float(texture.Height());
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

// A point of a UV rectangle counted y up, given as fractions of it, in the device's u right, v down.
glm::vec2 UvAt(const Rect& uv, glm::vec2 fraction) {
    // With uv {0.5, 0, 0.25, 0.5}, the fraction (0, 1), its top-left, becomes u 0.5, v 0.5.
    return {uv.x + fraction.x * uv.width, 1.0f - (uv.y + fraction.y * uv.height)};
}

// Four corners (bottom-left, top-left, top-right, bottom-right) with their texture coordinates.
void PutQuad(std::vector<RenderVertex>& out, const std::array<glm::vec2, 4>& corners,
             const std::array<glm::vec2, 4>& uvs, RgbaColor color) {
    for (size_t i = 0; i < 4; ++i) out.push_back({corners[i].x, corners[i].y, 0, color, uvs[i].x, uvs[i].y});
}

// Looks at every fourth byte, the alpha. An image without pixels passes the loop, so Valid()
// decides for it.
bool FullyOpaque(const PixelImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return image.Valid();
}

// The glyph's texture coordinates in an atlas of that side: top-left, bottom-right.
std::array<glm::vec2, 4> GlyphUvs(const PixelRect& r, int side) {
    // The coordinates come in PutQuad's corner order, bottom-left first, and hold only while the
    // atlas keeps this side: x 16 in a side of 256 is u 0.0625, but 0.03125 once the side is 512.
    const float s = float(side);
    const float u0 = float(r.x) / s, v0 = float(r.y) / s;
    const float u1 = float(r.x + r.width) / s, v1 = float(r.y + r.height) / s;
    return {glm::vec2{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
}

} // namespace

// Releases device objects, so the device must outlive the drawer.
CanvasDrawer::~CanvasDrawer() {
    for (auto& [id, t] : textures_) device_.DestroyTexture(t.handle);
    device_.DestroyTexture(atlasTexture_);
    for (auto& [id, t] : targets_) device_.DestroyRenderTarget(t.handle);
}

// Returns false with the reason in why when the device cannot begin, when underneath fails or at
// the first item that fails. Once Begin has succeeded, each way out calls End. Whatever underneath
// draws lies below the items, since it runs before the first of them.
bool CanvasDrawer::DrawFrame(const DrawList& list, int width, int height, RgbaColor clear, std::string& why,
                             const Underneath& underneath) {
    ++frame_;
    const std::vector<DrawItem>& items = list.Items();
    // What each item is, worked out once: the cover test, the glyph pass and the drawing all ask.
    texts_.assign(items.size(), nullptr);
    meshes_.assign(items.size(), nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        texts_[i] = Cast<Text>(items[i].graphic);
        meshes_[i] = Cast<MeshGraphic>(items[i].graphic);
    }
    // Texts and custom graphics leave parts of their rectangles bare, so they cover nothing.
    covered_.Find(
        items,
        [&](const DrawItem& item) {
            // The index comes from the item's address, so Find must pass the elements of items
            // themselves, not copies.
            const size_t i = size_t(&item - items.data());
            return !texts_[i] && !meshes_[i] && Opaque(item);
        },
        hidden_);
    // Only a text that could show is placed; one left without a placement is skipped by drawn()
    // below.
    placements_.assign(items.size(), std::nullopt);
    for (size_t i = 0; i < items.size(); ++i)
        if (texts_[i] && !hidden_[i] && items[i].visible && items[i].color.a > 0.0f)
            placements_[i] = PlaceText(items[i], *texts_[i]);
    auto drawn = [&](size_t i) {
        return !hidden_[i] && items[i].visible && items[i].color.a > 0.0f && (!texts_[i] || placements_[i]);
    };
    // Glyphs first, so that one upload of the atlas serves the whole frame and its texts batch.
    for (size_t i = 0; i < items.size(); ++i)
        if (texts_[i] && drawn(i)) PrepareText(*texts_[i], *placements_[i]);
    std::string atlasWhy;
    SyncAtlas(atlasWhy); // without the atlas, plain images draw white and text is left out
    if (!device_.Begin(width, height, clear, why)) return false;
    if (underneath && !underneath(why)) {
        device_.End();
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!drawn(i)) continue;
        const DrawItem& item = items[i];
        std::string itemWhy;
        bool ok = true;
        if (texts_[i])
            ok = DrawText(item, *texts_[i], *placements_[i], itemWhy);
        else if (meshes_[i])
            ok = DrawMesh(item, *meshes_[i], itemWhy);
        else
            ok = DrawImage(item, itemWhy);
        if (!ok) {
            why = itemWhy;
            // Quads left over from the failed item would otherwise go out with the next frame's
            // first Submit.
            quads_.clear();
            device_.End();
            return false;
        }
    }
    device_.End();
    Evict();
    return true;
}

// Sends the gathered quads as one batch under the current state_, so they must be submitted before
// state_ changes. No quads counts as success. The batch is dropped even when the device fails, so
// it is not sent twice.
bool CanvasDrawer::Submit(std::string& why) {
    if (quads_.empty()) return true;
    const bool ok = device_.DrawQuads(state_, quads_, why);
    quads_.clear();
    return ok;
}

// Brings the device's copy of the atlas up to date: the whole image when the texture is new or the
// atlas was resized, otherwise just the changed rectangle, or nothing at all.
bool CanvasDrawer::SyncAtlas(std::string& why) {
    const GlyphAtlas::Changes changes = atlas_.TakeChanges();
    if (!atlasTexture_) {
        atlasTexture_ = device_.CreateTexture(atlas_.Image(), why);
        return bool(atlasTexture_);
    }
    if (changes.resized) return device_.UpdateTexture(atlasTexture_, atlas_.Image(), why);
    if (!changes.region) return true;
    const PixelRect& r = *changes.region;
    const PixelImage& image = atlas_.Image();
    // The region's rows are not adjacent in the atlas, so they are copied one by one into a
    // tightly packed image. A region 10 wide and 4 high makes 160 bytes, 40 to a row.
    PixelImage part{r.width, r.height, std::vector<uint8_t>(size_t(r.width) * size_t(r.height) * 4)};
    for (int y = 0; y < r.height; ++y)
        std::memcpy(&part.rgba[size_t(y) * size_t(r.width) * 4],
                    &image.rgba[(size_t(r.y + y) * size_t(image.width) + size_t(r.x)) * 4], size_t(r.width) * 4);
    return device_.UpdateTextureRegion(atlasTexture_, r.x, r.y, part, why);
}

// Maps quads from local units to the screen: right and up are the screen steps of one local unit,
// so rotation and scale come with them. Texture positions are fractions of uv.
void CanvasDrawer::PutImageQuads(const std::vector<ImageQuad>& quads, glm::vec2 origin, glm::vec2 right, glm::vec2 up,
                                 const Rect& uv, RgbaColor color) {
    for (const ImageQuad& q : quads) {
        std::array<glm::vec2, 4> corners, uvs;
        for (size_t i = 0; i < 4; ++i) {
            corners[i] = origin + q[i].pos.x * right + q[i].pos.y * up;
            uvs[i] = UvAt(uv, q[i].tex);
        }
        PutQuad(quads_, corners, uvs, color);
    }
}

// Tells whether the item hides everything under its rectangle. Asking may create or update the
// device texture through TextureOf, which also refreshes the opaque flag read at the end.
bool CanvasDrawer::Opaque(const DrawItem& item) {
    if (item.color.a < 1.0f) return false;
    if (const auto* image = Cast<Image>(item.graphic))
        if (image->GetImageType() == Image::ImageType::Filled && image->FillAmount() < 1.0f) return false;
    if (!item.texture) return true; // white
    const TextureHandle handle = TextureOf(*item.texture);
    if (!handle) return true; // a refused texture draws white
    // A render texture's pixels are whatever was drawn into it: never known to be opaque.
    auto it = textures_.find(item.texture->Id());
    return it != textures_.end() && it->second.opaque;
}

bool CanvasDrawer::DrawImage(const DrawItem& item, std::string& why) {
    const std::optional<DrawState> clipped = ClippedState(item);
    // An item masked away entirely is a success, so the frame goes on.
    if (!clipped) return true;
    state_ = *clipped;
    Rect uv = item.uvRect;
    if (item.texture) {
        state_.texture = TextureOf(*item.texture);
        // A sprite's own rectangle replaces the item's uvRect.
        if (item.sprite) uv = SpriteUv(*item.sprite, *item.texture);
    }
    if (!state_.texture) {
        // Untextured (or refused by the device): the atlas's white, so it batches with text.
        state_.texture = atlasTexture_;
        const glm::vec2 white = atlas_.WhiteUv();
        // The subtraction cancels the flip in UvAt: a white.y of 0.25 is stored as 0.75 and comes
        // back as 0.25. Zero width and height put every corner on the same white point.
        uv = Rect{white.x, 1.0f - white.y, 0, 0};
    }
    const RgbaColor color = ToRgba(item.color);
    const auto* image = Cast<Image>(item.graphic);
    const Sprite* sprite = item.sprite;
    using T = Image::ImageType;
    const T type = image ? image->GetImageType() : T::Simple;
    // Only these cases need more than one plain quad. A filled image is shaped even without a
    // sprite; tiling needs a sprite, and slicing needs one with a border.
    const bool shaped =
        (type == T::Filled) || (sprite && (type == T::Tiled || (type == T::Sliced && sprite->HasBorder())));
    const Rect local = image ? image->DrawRect(item.rect->GetRect()) : Rect{};
    // Written as "not greater than zero" so that a NaN size also takes the plain quad.
    if (!shaped || !(local.width > 0) || !(local.height > 0)) {
        PutQuad(quads_, item.corners, {UvAt(uv, {0, 0}), UvAt(uv, {0, 1}), UvAt(uv, {1, 1}), UvAt(uv, {1, 0})}, color);
        return Submit(why);
    }
    const glm::vec2 size{local.width, local.height};
    if (type == T::Filled) {
        FilledQuads(size, image->GetFillMethod(), image->FillOrigin(), image->FillClockwise(), image->FillAmount(),
                    geometry_);
    } else {
        SlicedQuads(size, sprite->GetRect().Size(), sprite->Border(), type == T::Tiled, geometry_);
    }
    // The shaped quads start from the local rectangle's corner, so the frame is taken for that
    // same rectangle.
    const ScreenFrame frame = FrameOf(item, local);
    PutImageQuads(geometry_, frame.origin, frame.right, frame.up, uv, color);
    return Submit(why);
}

// Draws a custom mesh without touching quads_ or state_. Order is kept because images and texts
// submit their quads before they return. An empty mesh, or one clipped away, counts as drawn.
bool CanvasDrawer::DrawMesh(const DrawItem& item, const MeshGraphic& mesh, std::string& why) {
    const UiMesh& geometry = mesh.Mesh();
    if (geometry.indices.empty()) return true;
    const std::optional<DrawState> clipped = ClippedState(item);
    if (!clipped) return true;
    DrawState state = *clipped;
    Rect uv{0, 0, 1, 1};
    if (item.texture) state.texture = TextureOf(*item.texture);
    if (!state.texture) {
        // Untextured: the atlas's white, as plain images draw.
        state.texture = atlasTexture_;
        const glm::vec2 white = atlas_.WhiteUv();
        uv = Rect{white.x, 1.0f - white.y, 0, 0};
    }
    glm::vec4 tint = mesh.StateTint();
    // Alphas multiply: a vertex at 1, a tint at 0.5 and a group at 0.5 draw at 0.25.
    tint.a *= item.groupAlpha;
    const glm::mat4& placement = item.rect->WorldMatrix();
    // One output vertex per mesh vertex, in the same order, because the indices are passed on
    // unchanged.
    meshVertices_.clear();
    for (const UiVertex& v : geometry.vertices) {
        const glm::vec2 at = LocalToScreen(placement, v.position);
        const glm::vec2 tex = UvAt(uv, v.uv);
        meshVertices_.push_back({at.x, at.y, 0, ToRgba(v.color * tint), tex.x, tex.y});
    }
    return device_.DrawTriangles(state, meshVertices_, geometry.indices, why);
}

// Finds the glyph in the atlas or rasterises and adds it. Null means the face could not supply it
// or it does not fit even an empty atlas. A later call may start the atlas over, so use the result
// before asking for another glyph.
const AtlasGlyph* CanvasDrawer::GlyphOf(const Font& font, int pixelSize, FontStyle style, char32_t codePoint) {
    const GlyphKey key{font.Id().Packed(), pixelSize, style, codePoint};
    if (const AtlasGlyph* glyph = atlas_.Find(key)) return glyph;
    GlyphBitmap bitmap;
    if (!font.Face().Glyph(codePoint, pixelSize, style, bitmap)) return nullptr;
    if (const AtlasGlyph* glyph = atlas_.Add(key, bitmap)) return glyph;
    // The atlas is full: quads built from it as it is draw first, then it grows or starts over.
    std::string why;
    // The upload comes first because the waiting quads may use glyphs the device has not received
    // yet. They must go out before MakeRoom, which can make their coordinates stale. During the
    // preparation pass there are no quads, so Submit does nothing.
    if (!SyncAtlas(why) || !Submit(why)) failure_ = why;
    while (true) {
        atlas_.MakeRoom();
        if (const AtlasGlyph* glyph = atlas_.Add(key, bitmap)) return glyph;
        if (atlas_.Glyphs() == 0) return nullptr; // larger than the whole atlas
    }
}

// Returns the line's characters with their pen positions in glyph pixels, laid out once and then
// reused from lines_ for as long as the line keeps being drawn.
const CanvasDrawer::LineRun& CanvasDrawer::LayLine(const Font& font, int pixelSize, FontStyle style,
                                                   std::string_view bytes) {
    const uint64_t id = font.Id().Packed();
    // Id, size and style take a fixed number of bytes ahead of the text, so different combinations
    // cannot run together into the same key.
    lineKey_.assign(reinterpret_cast<const char*>(&id), sizeof id);
    lineKey_.append(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    lineKey_ += char(style);
    lineKey_ += bytes;
    auto [it, fresh] = lines_.try_emplace(lineKey_);
    LineRun& run = it->second;
    // Set on cached lines too, since Evict drops those not used lately.
    run.lastFrame = frame_;
    if (!fresh) return run;
    float pen = 0;
    char32_t previous = 0;
    for (size_t at = 0; at < bytes.size();) {
        const char32_t c = DecodeUtf8(bytes, at);
        // Kerning moves the pen before the character is recorded, the advance after it. With
        // advances of 10 and 8 and a kerning of -1, the pens are 0 and 9 and the width is 17.
        if (previous) pen += font.Face().Kerning(previous, c, pixelSize, style);
        previous = c;
        run.pens.emplace_back(c, pen);
        if (const AtlasGlyph* glyph = GlyphOf(font, pixelSize, style, c)) pen += glyph->advance;
    }
    run.width = pen;
    return run;
}

// Runs before the device begins the frame, so that the glyphs are in the atlas for its upload. The
// lines laid here are found again in the cache by DrawText.
void CanvasDrawer::PrepareText(const Text& text, const TextPlacement& place) {
    const Font& font = *place.font;
    const TextLayout& layout = text.Layout();
    for (size_t i = 0; i < place.visible; ++i) {
        const TextLine& line = layout.lines[i];
        if (line.length == 0) continue;
        const LineRun& run = LayLine(font, place.pixelSize, text.GetFontStyle(),
                                     std::string_view(text.GetText()).substr(line.begin, line.length));
        // A cached line's glyphs may have gone with an atlas that started over.
        for (const auto& [c, pen] : run.pens) GlyphOf(font, place.pixelSize, text.GetFontStyle(), c);
    }
}

bool CanvasDrawer::DrawText(const DrawItem& item, const Text& text, const TextPlacement& place, std::string& why) {
    // Without an atlas texture the text is left out, but the frame does not fail.
    if (!atlasTexture_) return true;
    state_ = DrawState{.texture = atlasTexture_};
    if (item.clip) {
        auto clip = WholePixels(*item.clip);
        if (!clip) return true;
        state_.clip = clip;
    }
    // GlyphOf has no error result of its own for a failed flush, so it leaves the reason here;
    // clearing it keeps an earlier text's failure out of this one.
    failure_.clear();
    const Font& font = *place.font;
    const FontStyle style = text.GetFontStyle();
    const TextLayout& layout = text.Layout();
    const Rect& local = place.local;
    const ScreenFrame& frame = place.frame;
    // Glyph pixels per local unit, and the steps of one glyph pixel along the rectangle's axes on the screen:
    // one screen pixel (bitmaps map 1:1 onto the screen) unless the size was cut down.
    const float scale = place.scale / place.magnify;
    // With frame.right 2 long, place.scale 2 and magnify 1, a step is one screen pixel; a magnify
    // of 1.5 makes it 1.5.
    const glm::vec2 right = frame.right / place.scale * place.magnify;
    const glm::vec2 up = frame.up / glm::length(frame.up) * place.magnify;
    // Unrotated text starts its glyphs on whole pixels, which keeps them crisp.
    const bool snap = std::fabs(right.y) < 1e-4f && std::fabs(up.x) < 1e-4f;

    const int anchor = int(text.Alignment());
    // Relies on the alignment values counting across rows of three: 5 gives column 2 and row 1,
    // right and middle.
    const int column = anchor % 3, row = anchor / 3; // left/centre/right, upper/middle/lower
    const float block = float(place.visible) * layout.lineHeight;
    // For a height of 100 and a block of 60, top is 100 for upper, 80 for middle and 60 for lower.
    float top = local.height; // of the first line, from the rectangle's bottom
    if (row == 1) top = (local.height + block) * 0.5f;
    if (row == 2) top = block;
    const FontMetrics metrics = font.Metrics(place.pixelSize);
    // Metrics are in glyph pixels; dividing by scale turns them into the local units of the
    // layout.
    const float ascent = metrics.ascent / scale, descent = metrics.descent / scale;
    const RgbaColor color = ToRgba(item.color);
    for (size_t i = 0; i < place.visible; ++i) {
        const TextLine& line = layout.lines[i];
        if (line.length == 0) continue;
        const LineRun& run =
            LayLine(font, place.pixelSize, style, std::string_view(text.GetText()).substr(line.begin, line.length));
        const float width = run.width / scale;
        float left = 0;
        // Goes negative for a line wider than the rectangle, which then overhangs equally on both
        // sides.
        if (column == 1) left = (local.width - width) * 0.5f;
        if (column == 2) left = local.width - width;
        // The line's box (ascent over descent) centred on its line height, so a spacing above 1 spreads lines
        // evenly.
        const float lineTop = top - float(i) * layout.lineHeight;
        // With a line height of 20, ascent 12 and descent 4, the 16-high box leaves 2 above and 2
        // below, so the baseline is 14 under lineTop.
        const float baseline = lineTop - (layout.lineHeight + ascent + descent) * 0.5f + descent;
        glm::vec2 start = frame.At(left, baseline);
        // Only the line's start is rounded; pens within the line keep their fractions.
        if (snap) start = glm::round(start);
        for (const auto& [c, pen] : run.pens) {
            const AtlasGlyph* glyph = GlyphOf(font, place.pixelSize, style, c);
            // A glyph without a rectangle has nothing to draw, and its advance is already in the
            // next pen.
            if (!glyph || !glyph->rect) continue;
            const PixelRect& r = *glyph->rect;
            // The bitmap hangs down from this corner: a top of 9 and a height of 9 end it on the
            // baseline.
            const glm::vec2 topLeft = start + (pen + float(glyph->left)) * right + float(glyph->top) * up;
            const glm::vec2 w = float(r.width) * right, h = float(r.height) * up;
            // Side() is read after GlyphOf, which may just have grown the atlas.
            PutQuad(quads_, {topLeft - h, topLeft, topLeft + w, topLeft + w - h}, GlyphUvs(r, atlas_.Side()), color);
        }
    }
    if (!failure_.empty()) {
        why = failure_;
        return false;
    }
    // Upload before drawing, since this text may have added glyphs after the frame's first upload.
    return SyncAtlas(why) && Submit(why);
}

RenderTargetHandle CanvasDrawer::TargetOf(const RenderTexture& texture) {
    auto it = targets_.find(texture.Id());
    if (it == targets_.end()) {
        std::string why;
        AssetTarget made{Ref<const RenderTexture>(&texture),
                         device_.CreateRenderTarget(texture.Width(), texture.Height(), texture.DepthBits() > 0, why)};
        // Stored whatever the device returned, so creation is tried once for each texture, not on
        // every frame.
        it = targets_.emplace(texture.Id(), made).first;
    }
    return it->second.handle;
}

TextureHandle CanvasDrawer::TextureOf(const Texture& texture) {
    // Render textures are kept in targets_ and never enter textures_, which is why Opaque does not
    // find them there.
    if (const auto* target = Cast<RenderTexture>(&texture)) return device_.RenderTargetTexture(TargetOf(*target));
    auto it = textures_.find(texture.Id());
    if (it == textures_.end()) {
        std::string why;
        AssetTexture made{Ref<const Texture>(&texture), device_.CreateTexture(texture.GetImage(), why),
                          texture.Version(), FullyOpaque(texture.GetImage())};
        it = textures_.emplace(texture.Id(), std::move(made)).first;
    } else if (it->second.version != texture.Version()) {
        std::string why;
        // The version is recorded only after a successful update, so a failed one is tried again
        // on the next call. The opaque flag changes together with it.
        if (it->second.handle && device_.UpdateTexture(it->second.handle, texture.GetImage(), why)) {
            it->second.version = texture.Version();
            it->second.opaque = FullyOpaque(texture.GetImage());
        }
    }
    return it->second.handle;
}

// Runs after End, when the frame's draws are finished. Lines go by age, textures and targets once
// their asset is no longer alive.
void CanvasDrawer::Evict() {
    std::erase_if(lines_, [&](const auto& entry) { return frame_ - entry.second.lastFrame >= kLineFramesKept; });
    std::erase_if(textures_, [&](auto& entry) {
        if (entry.second.asset.Alive()) return false;
        // Erasing the entry frees only the record, so the device's object is destroyed here first.
        device_.DestroyTexture(entry.second.handle);
        return true;
    });
    std::erase_if(targets_, [&](auto& entry) {
        if (entry.second.asset.Alive()) return false;
        device_.DestroyRenderTarget(entry.second.handle);
        return true;
    });
}

} // namespace lumbera
