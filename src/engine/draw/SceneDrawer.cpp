#include "engine/draw/SceneDrawer.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lumbera {

namespace {

// Every pixel the camera's rectangle touches; none for an empty one.
std::optional<PixelRect> WholePixels(const Rect& r) {
    const int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
    const int x1 = int(std::ceil(r.x + r.width)), y1 = int(std::ceil(r.y + r.height));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

struct Placed {
    const SpriteRenderer* renderer;
    float distance; // along the camera's forward axis
};

} // namespace

bool SceneDrawer::DrawCameras(Engine& engine, std::string& why) {
    for (const Camera* camera : Camera::AllCameras(engine)) {
        if (camera->TargetTexture() || !camera->IsActiveAndEnabled()) continue;
        if (!DrawCamera(engine, *camera, why)) return false;
    }
    return true;
}

bool SceneDrawer::DrawCamera(Engine& engine, const Camera& camera, std::string& why) {
    const Rect pixels = camera.PixelRect();
    const std::optional<PixelRect> clip = WholePixels(pixels);
    if (!clip) return true;
    DrawState state;
    state.clip = clip;
    const CameraClearFlags flags = camera.ClearFlags();
    if (flags == CameraClearFlags::SolidColor || flags == CameraClearFlags::Skybox) {
        // No sky is drawn: a sky camera clears to its background colour too.
        const glm::vec4 c = camera.BackgroundColor();
        const RgbaColor color{c.r, c.g, c.b, 1.0f};
        const float x0 = float(clip->x), y0 = float(clip->y);
        const float x1 = x0 + float(clip->width), y1 = y0 + float(clip->height);
        quad_ = {{x0, y0, 1, color}, {x0, y1, 1, color}, {x1, y1, 1, color}, {x1, y0, 1, color}};
        DrawState clear = state;
        clear.blend = BlendMode::Opaque;
        if (!device_.DrawQuads(clear, quad_, why)) return false;
    }

    const glm::mat4 view = camera.WorldToCameraMatrix();
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * view;
    std::vector<Placed> placed;
    for (const SpriteRenderer* r : SpriteRenderer::AllEnabled(engine)) {
        if (!r->IsActiveAndEnabled() || !r->GetSprite() || r->Color().a <= 0.0f) continue;
        if (!camera.SeesLayer(r->GetSceneObject().Layer())) continue;
        const glm::vec3 at = r->GetSceneObject().GetTransform().Position();
        placed.push_back({r, (view * glm::vec4(at, 1.0f)).z});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.renderer->SortingLayer() != b.renderer->SortingLayer())
            return a.renderer->SortingLayer() < b.renderer->SortingLayer();
        if (a.renderer->SortingOrder() != b.renderer->SortingOrder())
            return a.renderer->SortingOrder() < b.renderer->SortingOrder();
        return a.distance > b.distance;
    });

    for (const Placed& p : placed) {
        const SpriteRenderer& r = *p.renderer;
        const Sprite& sprite = *r.GetSprite();
        const Rect& rect = sprite.GetRect();
        const glm::vec2 pivot = sprite.PivotPixels();
        const float left = -pivot.x / SpriteRenderer::kPixelsPerUnit;
        const float right = (rect.width - pivot.x) / SpriteRenderer::kPixelsPerUnit;
        const float bottom = -pivot.y / SpriteRenderer::kPixelsPerUnit;
        const float top = (rect.height - pivot.y) / SpriteRenderer::kPixelsPerUnit;
        const glm::mat4 toClip = viewProjection * r.GetSceneObject().GetTransform().LocalToWorldMatrix();

        // UVs count v down from the texture's top row; the sprite rectangle counts y up.
        float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
        DrawState spriteState = state;
        if (const Texture* texture = sprite.GetTexture()) {
            spriteState.texture = textures_(*texture);
            const float w = float(texture->Width()), h = float(texture->Height());
            u0 = rect.x / w;
            u1 = (rect.x + rect.width) / w;
            vBottom = 1.0f - rect.y / h;
            vTop = 1.0f - (rect.y + rect.height) / h;
        }
        if (r.FlipX()) std::swap(u0, u1);
        if (r.FlipY()) std::swap(vBottom, vTop);

        const glm::vec4 c = r.Color();
        const RgbaColor color{c.r, c.g, c.b, c.a};
        const std::array<glm::vec4, 4> corners{glm::vec4(left, bottom, 0, 1), glm::vec4(left, top, 0, 1),
                                               glm::vec4(right, top, 0, 1), glm::vec4(right, bottom, 0, 1)};
        const std::array<glm::vec2, 4> uvs{glm::vec2(u0, vBottom), glm::vec2(u0, vTop), glm::vec2(u1, vTop),
                                           glm::vec2(u1, vBottom)};
        quad_.clear();
        bool outside = false;
        bool allBeyond = true;
        for (size_t i = 0; i < 4; ++i) {
            const glm::vec4 clipPos = toClip * corners[i];
            // A corner behind a perspective camera has no place on the screen.
            if (clipPos.w <= 1e-6f) {
                outside = true;
                break;
            }
            const glm::vec3 ndc = glm::vec3(clipPos) / clipPos.w;
            if (ndc.z >= -1.0f && ndc.z <= 1.0f) allBeyond = false;
            quad_.push_back({pixels.x + (ndc.x * 0.5f + 0.5f) * pixels.width,
                             pixels.y + (ndc.y * 0.5f + 0.5f) * pixels.height, ndc.z, color, uvs[i].x, uvs[i].y});
        }
        if (outside || allBeyond) continue;
        if (!device_.DrawQuads(spriteState, quad_, why)) return false;
    }
    return true;
}

} // namespace lumbera
