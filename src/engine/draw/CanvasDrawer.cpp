#include "engine/draw/CanvasDrawer.h"

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Text.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumbera {

namespace {

RgbaColor ToRgba(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

// The clip rectangle in whole pixels (every pixel it touches); none for an empty one.
std::optional<PixelRect> PixelClip(const Rect& clip) {
    const int x0 = int(std::floor(clip.x)), y0 = int(std::floor(clip.y));
    const int x1 = int(std::ceil(clip.x + clip.width)), y1 = int(std::ceil(clip.y + clip.height));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// The UV rectangle a sprite's texture rectangle gives (the rectangle counts y up; v runs down from the top).
Rect SpriteUv(const Sprite& sprite, const Texture& texture) {
    const Rect& r = sprite.GetRect();
    const float w = float(texture.Width()), h = float(texture.Height());
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

// Four corners (bottom-left, top-left, top-right, bottom-right) with a UV rectangle counted y up.
void PutQuad(std::vector<RenderVertex>& out, const std::array<glm::vec2, 4>& corners, const Rect& uv, RgbaColor color) {
    const float u0 = uv.x, u1 = uv.x + uv.width;
    const float vBottom = 1.0f - uv.y, vTop = 1.0f - (uv.y + uv.height);
    out.clear();
    out.push_back({corners[0].x, corners[0].y, 0, color, u0, vBottom});
    out.push_back({corners[1].x, corners[1].y, 0, color, u0, vTop});
    out.push_back({corners[2].x, corners[2].y, 0, color, u1, vTop});
    out.push_back({corners[3].x, corners[3].y, 0, color, u1, vBottom});
}

std::string LineKey(ObjectId font, const std::string& line, int size, FontStyle style) {
    return std::to_string(font.Packed()) + ':' + std::to_string(size) + ':' + std::to_string(int(style)) + ':' + line;
}

} // namespace

CanvasDrawer::~CanvasDrawer() {
    for (auto& [id, t] : textures_) device_.DestroyTexture(t.handle);
    for (auto& [key, l] : lines_) device_.DestroyTexture(l.handle);
    for (auto& [id, t] : targets_) device_.DestroyRenderTarget(t.handle);
}

bool CanvasDrawer::DrawFrame(const DrawList& list, int width, int height, RgbaColor clear, std::string& why,
                             const Underneath& underneath) {
    ++frame_;
    if (!device_.Begin(width, height, clear, why)) return false;
    if (underneath && !underneath(why)) {
        device_.End();
        return false;
    }
    for (const DrawItem& item : list.Items()) {
        if (!item.visible || item.color.a <= 0.0f) continue;
        std::string itemWhy;
        bool drawn = true;
        if (const auto* text = Cast<Text>(item.graphic))
            drawn = DrawText(item, *text, itemWhy);
        else
            drawn = DrawItemQuad(item, itemWhy);
        if (!drawn) {
            why = itemWhy;
            device_.End();
            return false;
        }
    }
    device_.End();
    Evict();
    return true;
}

bool CanvasDrawer::DrawItemQuad(const DrawItem& item, std::string& why) {
    DrawState state;
    if (item.clip) {
        auto clip = PixelClip(*item.clip);
        if (!clip) return true;
        state.clip = clip;
    }
    Rect uv = item.uvRect;
    if (item.texture) {
        state.texture = TextureOf(*item.texture);
        if (item.sprite) uv = SpriteUv(*item.sprite, *item.texture);
    }
    // A texture the device could not take draws as white: the item still shows where it is.
    PutQuad(quad_, item.corners, uv, ToRgba(item.color));
    return device_.DrawQuads(state, quad_, why);
}

bool CanvasDrawer::DrawText(const DrawItem& item, const Text& text, std::string& why) {
    Font* font = text.FontInUse();
    if (!font || text.GetText().empty()) return true;
    DrawState state;
    if (item.clip) {
        auto clip = PixelClip(*item.clip);
        if (!clip) return true;
        state.clip = clip;
    }
    const TextLayout& layout = text.Layout();
    const size_t visible = std::min(text.VisibleLines(), layout.lines.size());
    const Rect local = item.rect->GetRect();
    if (visible == 0 || local.width <= 0 || local.height <= 0) return true;
    // The rectangle's axes on the screen, per local unit: canvas scale and rotation carry over to the lines.
    const glm::vec2 origin = item.corners[0];
    const glm::vec2 right = (item.corners[3] - item.corners[0]) / local.width;
    const glm::vec2 up = (item.corners[1] - item.corners[0]) / local.height;
    auto at = [&](float x, float y) { return origin + x * right + y * up; };

    const int anchor = int(text.Alignment());
    const int column = anchor % 3, row = anchor / 3; // left/centre/right, upper/middle/lower
    const float block = float(visible) * layout.lineHeight;
    float top = local.height; // of the first line, from the rectangle's bottom
    if (row == 1) top = (local.height + block) * 0.5f;
    if (row == 2) top = block;
    const RgbaColor color = ToRgba(item.color);
    for (size_t i = 0; i < visible; ++i) {
        const TextLine& line = layout.lines[i];
        const float lineTop = top - float(i) * layout.lineHeight;
        if (line.length == 0) continue;
        const std::string bytes = text.GetText().substr(line.begin, line.length);
        const LineTexture* tex = LineOf(font->Face(), font->Id(), bytes, text.FontSize(), text.GetFontStyle());
        if (!tex) continue;
        const float w = float(tex->width), h = float(tex->height);
        float left = 0;
        if (column == 1) left = (local.width - w) * 0.5f;
        if (column == 2) left = local.width - w;
        // Centred on its line's height, so a line spacing above 1 spreads lines evenly.
        const float bottom = lineTop - (layout.lineHeight + h) * 0.5f;
        state.texture = tex->handle;
        PutQuad(quad_, {at(left, bottom), at(left, bottom + h), at(left + w, bottom + h), at(left + w, bottom)},
                Rect{0, 0, 1, 1}, color);
        if (!device_.DrawQuads(state, quad_, why)) return false;
    }
    return true;
}

RenderTargetHandle CanvasDrawer::TargetOf(const RenderTexture& texture) {
    auto it = targets_.find(texture.Id());
    if (it == targets_.end()) {
        std::string why;
        AssetTarget made{Ref<const RenderTexture>(&texture),
                         device_.CreateRenderTarget(texture.Width(), texture.Height(), texture.DepthBits() > 0, why)};
        it = targets_.emplace(texture.Id(), made).first;
    }
    return it->second.handle;
}

TextureHandle CanvasDrawer::TextureOf(const Texture& texture) {
    if (const auto* target = Cast<RenderTexture>(&texture)) return device_.RenderTargetTexture(TargetOf(*target));
    auto it = textures_.find(texture.Id());
    if (it == textures_.end()) {
        std::string why;
        AssetTexture made{Ref<const Texture>(&texture), device_.CreateTexture(texture.GetImage(), why),
                          texture.Version()};
        it = textures_.emplace(texture.Id(), std::move(made)).first;
    } else if (it->second.version != texture.Version()) {
        std::string why;
        if (it->second.handle && device_.UpdateTexture(it->second.handle, texture.GetImage(), why))
            it->second.version = texture.Version();
    }
    return it->second.handle;
}

const CanvasDrawer::LineTexture* CanvasDrawer::LineOf(const IFontFace& face, ObjectId font, const std::string& line,
                                                      int size, FontStyle style) {
    const std::string key = LineKey(font, line, size, style);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        PixelImage image = face.RenderLine(line, size, style);
        LineTexture made;
        std::string why;
        if (image.width > 0 && image.height > 0) made.handle = device_.CreateTexture(image, why);
        made.width = image.width;
        made.height = image.height;
        it = lines_.emplace(key, made).first;
    }
    it->second.lastFrame = frame_;
    return it->second.handle ? &it->second : nullptr;
}

void CanvasDrawer::Evict() {
    std::erase_if(textures_, [&](auto& entry) {
        if (entry.second.asset.Alive()) return false;
        device_.DestroyTexture(entry.second.handle);
        return true;
    });
    std::erase_if(targets_, [&](auto& entry) {
        if (entry.second.asset.Alive()) return false;
        device_.DestroyRenderTarget(entry.second.handle);
        return true;
    });
    std::erase_if(lines_, [&](auto& entry) {
        if (frame_ - entry.second.lastFrame < kLineFramesKept) return false;
        device_.DestroyTexture(entry.second.handle);
        return true;
    });
}

} // namespace lumbera
