/*
 * Draws the scene on the CPU side of an IRenderDevice: vertices are transformed here to pixel
 * positions and depth, and the device only gets finished quads and triangles. DrawCameras runs
 * DrawCamera for each usable camera, which fills a View, draws opaque geometry at once, and
 * collects the rest in a list that is sorted before it is drawn. The Draw methods share vertices_
 * and indices_ as scratch buffers, so each must refill what it submits before calling the device.
 * A false return means that the device failed and why holds the reason; something that cannot be
 * shown is skipped with true, so the remaining renderers still draw.
 */
#include "engine/draw/SceneDrawer.h"

#include "engine/draw/DrawTargets.h"

#include "engine/render/Camera.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

namespace lumbera {

namespace {

using draw::ToRgba;
using draw::WholePixels;

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// How a material's shader mixes with what is there: by its name, and see-through whenever a colour is.
BlendMode BlendOf(const Material* m, bool seeThroughColor) {
    // Without a material the name is empty and matches nothing, so only a see-through colour can
    // keep such a renderer from being opaque.
    const std::string shader = m ? m->Shader() : std::string();
    // Additive has to be tested first: a name holding both "Particle" and "Additive" would
    // otherwise end as Alpha, and so would an additive material with a tint alpha below 1.
    if (Contains(shader, "Additive")) return BlendMode::Additive;
    if (seeThroughColor || Contains(shader, "Transparent") || Contains(shader, "Particle") ||
        Contains(shader, "Alpha") || Contains(shader, "Sprite"))
        return BlendMode::Alpha;
    return BlendMode::Opaque;
}

} // namespace

// Filled once by DrawCamera and then only read. The pixel rectangle keeps its fractions for
// placing points, while clip is its whole-pixel form for the device.
struct SceneDrawer::View {
    Rect pixels;
    PixelRect clip;
    glm::mat4 view;
    glm::mat4 viewProjection;
    glm::vec3 eye;
    glm::vec3 forward;
    bool orthographic = false;

    // The pixel position and depth of a point given in clip space; none behind a perspective camera.
    std::optional<glm::vec3> Pixel(const glm::vec4& clipPos) const {
        // Dividing by a w of zero or less would blow the point up or mirror it to the opposite
        // side of the screen. An orthographic projection leaves w at 1, so its points pass this
        // test.
        if (clipPos.w <= 1e-6f) return std::nullopt;
        const glm::vec3 ndc = glm::vec3(clipPos) / clipPos.w;
        // Maps -1..1 onto the camera's rectangle: with x = 100 and width = 200, an ndc.x of 0
        // lands at pixel 200. Depth stays in the projection's -1..1 range.
        return glm::vec3(pixels.x + (ndc.x * 0.5f + 0.5f) * pixels.width,
                         pixels.y + (ndc.y * 0.5f + 0.5f) * pixels.height, ndc.z);
    }
    // View space has +z ahead of the camera, so a larger value is farther away and a negative one
    // lies behind.
    float Distance(const glm::vec3& world) const { return (view * glm::vec4(world, 1.0f)).z; }
};

struct SceneDrawer::MeshLook {
    const Material* material;
    glm::vec4 tint;
    const Texture* texture;
    int lightmapIndex;
    glm::vec4 lightmapScaleOffset;
};

// An entry waiting for the sorted pass. It holds a plain pointer without owning the renderer, so
// it must not outlive the DrawCamera call that made it.
struct SceneDrawer::Blended {
    std::variant<const SpriteRenderer*, MeshRenderer*, const LineRenderer*, SkinnedMeshRenderer*> renderer;
    int sortingLayer = 0;
    int sortingOrder = 0;
    float distance = 0; // along the camera's forward axis
};

// The lookup takes a reference, so a missing texture has to be answered here with an empty handle.
TextureHandle SceneDrawer::DeviceTexture(const Texture* texture) {
    return texture ? textures_(*texture) : TextureHandle{};
}

bool SceneDrawer::DrawCameras(Engine& engine, std::string& why) {
    const std::vector<Camera*> cameras = Camera::AllCameras(engine);
    // Targets first, so a screen camera's frame (or a canvas) can show what they drew this frame.
    for (const Camera* camera : cameras) {
        // A camera with a target is passed over, not redirected to the screen, when there is no
        // lookup or the lookup gives no handle.
        RenderTexture* target = camera->TargetTexture();
        if (!target || !targets_ || !camera->IsActiveAndEnabled()) continue;
        const RenderTargetHandle handle = targets_(*target);
        if (!handle) continue;
        if (!device_.SetRenderTarget(handle, why)) return false;
        const bool drawn = DrawCamera(engine, *camera, why);
        // The device is switched back to the screen even after a failed draw, so that later work
        // does not land in this target. The switch has its own reason string, which keeps the
        // drawing failure in why from being overwritten.
        std::string backWhy;
        if (!device_.SetRenderTarget({}, backWhy) && drawn) {
            why = backWhy;
            return false;
        }
        if (!drawn) return false;
    }
    // AllCameras returns ascending depth, so a camera with a higher depth paints over the earlier
    // ones where their rectangles overlap.
    for (const Camera* camera : cameras) {
        if (camera->TargetTexture() || !camera->IsActiveAndEnabled()) continue;
        if (!DrawCamera(engine, *camera, why)) return false;
    }
    return true;
}

bool SceneDrawer::DrawCamera(Engine& engine, const Camera& camera, std::string& why) {
    View v;
    v.pixels = camera.PixelRect();
    // A rectangle that gives no whole pixels leaves nothing to draw, which counts as success and
    // not as a device failure.
    const std::optional<PixelRect> clip = WholePixels(v.pixels);
    if (!clip) return true;
    v.clip = *clip;
    v.view = camera.WorldToCameraMatrix();
    v.viewProjection = camera.ProjectionMatrix() * v.view;
    v.eye = camera.GetSceneObject().GetTransform().Position();
    // The w of 0 drops the camera's position from the product, leaving just the direction of its
    // +z axis.
    v.forward = glm::vec3(camera.CameraToWorldMatrix() * glm::vec4(0, 0, 1, 0));
    v.orthographic = camera.Orthographic();

    const CameraClearFlags flags = camera.ClearFlags();
    if (flags != CameraClearFlags::Nothing) {
        // No sky is drawn: a sky camera clears to its background colour too.
        std::optional<RgbaColor> color;
        // With depth-only flags the colour stays empty, so the picture of the camera before
        // remains underneath. The background's own alpha is ignored and 1 is used.
        if (flags != CameraClearFlags::Depth) {
            const glm::vec4 c = camera.BackgroundColor();
            color = RgbaColor{c.r, c.g, c.b, 1.0f};
        }
        if (!device_.Clear(color, true, v.clip, why)) return false;
    }

    const auto sees = [&](const Component& c) {
        return c.IsActiveAndEnabled() && camera.SeesLayer(c.GetSceneObject().Layer());
    };
    // See-through renderers cannot be drawn as they are met: they write no depth, so their result
    // depends on the order. They wait here until the opaque geometry has filled the depth buffer.
    std::vector<Blended> blended;
    for (MeshRenderer* r : MeshRenderer::AllEnabled(engine)) {
        if (!sees(*r)) continue;
        const Material* m = r->SharedMaterial();
        // The tint counts as well as the shader: an otherwise opaque material with a draw colour
        // alpha of 0.5 goes to the sorted list.
        if (BlendOf(m, r->DrawColor(m).a < 1.0f) == BlendMode::Opaque) {
            if (!DrawMesh(v, *r, false, why)) return false;
            continue;
        }
        blended.push_back(
            {r, r->SortingLayer(), r->SortingOrder(), v.Distance(r->GetSceneObject().GetTransform().Position())});
    }
    // Skinned renderers follow the same split as plain meshes, and the test must stay the same as
    // in DrawMeshData, which works out the blend mode again.
    for (SkinnedMeshRenderer* r : SkinnedMeshRenderer::AllEnabled(engine)) {
        if (!sees(*r)) continue;
        const Material* m = r->SharedMaterial();
        if (BlendOf(m, r->DrawColor(m).a < 1.0f) == BlendMode::Opaque) {
            if (!DrawSkinned(v, *r, false, why)) return false;
            continue;
        }
        blended.push_back(
            {r, r->SortingLayer(), r->SortingOrder(), v.Distance(r->GetSceneObject().GetTransform().Position())});
    }
    // Terrains skip the blend test and are drawn opaque whatever their material says, so they must
    // come before the sorted pass for their depth to hide what lies behind them.
    for (const Terrain* t : Terrain::AllEnabled(engine))
        if (sees(*t) && !DrawTerrain(v, *t, why)) return false;
    for (const SpriteRenderer* r : SpriteRenderer::AllEnabled(engine)) {
        if (!sees(*r) || !r->GetSprite() || r->Color().a <= 0.0f) continue;
        blended.push_back(
            {r, r->SortingLayer(), r->SortingOrder(), v.Distance(r->GetSceneObject().GetTransform().Position())});
    }
    for (const LineRenderer* r : LineRenderer::AllEnabled(engine)) {
        // DrawLine relies on this check: it reads the last element of its length list and divides
        // by the point count minus one.
        if (!sees(*r) || r->PositionCount() < 2) continue;
        blended.push_back(
            {r, r->SortingLayer(), r->SortingOrder(), v.Distance(r->GetSceneObject().GetTransform().Position())});
    }
    // Layer outranks order and order outranks distance: layer 0 with order 5 is drawn before layer
    // 1 with order 0, however near it is. Within the same layer and order, distance 10 comes
    // before distance 4. Full ties keep the order of collection, so meshes precede skinned meshes,
    // then sprites, then lines, and do not swap between frames.
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.distance > b.distance;
    });
    for (const Blended& b : blended) {
        bool ok = true;
        // The variant holds one pointer type at a time, so one of these four tests matches. A new
        // renderer type needs its own line here, or its entries would be sorted and then silently
        // dropped.
        if (auto* s = std::get_if<const SpriteRenderer*>(&b.renderer)) ok = DrawSprite(v, **s, why);
        if (auto* m = std::get_if<MeshRenderer*>(&b.renderer)) ok = DrawMesh(v, **m, true, why);
        if (auto* l = std::get_if<const LineRenderer*>(&b.renderer)) ok = DrawLine(v, **l, why);
        if (auto* k = std::get_if<SkinnedMeshRenderer*>(&b.renderer)) ok = DrawSkinned(v, **k, true, why);
        if (!ok) return false;
    }
    return true;
}

// Builds the sprite's rectangle around its pivot, which sits at the object's origin, and projects
// the four corners. A sprite 100 pixels wide with its pivot at 50 reaches from -50 to 50 pixels,
// divided by kPixelsPerUnit.
bool SceneDrawer::DrawSprite(const View& v, const SpriteRenderer& r, std::string& why) {
    const Sprite& sprite = *r.GetSprite();
    const Rect& rect = sprite.GetRect();
    const glm::vec2 pivot = sprite.PivotPixels();
    const float left = -pivot.x / SpriteRenderer::kPixelsPerUnit;
    const float right = (rect.width - pivot.x) / SpriteRenderer::kPixelsPerUnit;
    const float bottom = -pivot.y / SpriteRenderer::kPixelsPerUnit;
    const float top = (rect.height - pivot.y) / SpriteRenderer::kPixelsPerUnit;
    const glm::mat4 toClip = v.viewProjection * r.GetSceneObject().GetTransform().LocalToWorldMatrix();

    // UVs count v down from the texture's top row; the sprite rectangle counts y up.
    float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
    DrawState state;
    state.clip = v.clip;
    state.depthTest = true;
    state.depthWrite = false;
    if (const Texture* texture = sprite.GetTexture()) {
        state.texture = textures_(*texture);
        const float w = float(texture->Width()), h = float(texture->Height());
        u0 = rect.x / w;
        u1 = (rect.x + rect.width) / w;
        // For a texture 256 high and a rectangle with y = 64 and height 64, vBottom is 0.75 and
        // vTop is 0.5.
        vBottom = 1.0f - rect.y / h;
        vTop = 1.0f - (rect.y + rect.height) / h;
    }
    // Flipping exchanges texture edges and leaves the corners alone, so the sprite covers the same
    // area either way.
    if (r.FlipX()) std::swap(u0, u1);
    if (r.FlipY()) std::swap(vBottom, vTop);

    const RgbaColor color = ToRgba(r.Color());
    // Corners run bottom-left, top-left, top-right, bottom-right. The UV list below is matched by
    // index and has to keep the same order.
    const std::array<glm::vec4, 4> corners{glm::vec4(left, bottom, 0, 1), glm::vec4(left, top, 0, 1),
                                           glm::vec4(right, top, 0, 1), glm::vec4(right, bottom, 0, 1)};
    const std::array<glm::vec2, 4> uvs{glm::vec2(u0, vBottom), glm::vec2(u0, vTop), glm::vec2(u1, vTop),
                                       glm::vec2(u1, vBottom)};
    vertices_.clear();
    // The sprite is dropped when no corner lies within the depth range -1..1; a single corner
    // inside is enough to send it to the device.
    bool allBeyond = true;
    for (size_t i = 0; i < 4; ++i) {
        // A corner behind a perspective camera has no place on the screen.
        const std::optional<glm::vec3> p = v.Pixel(toClip * corners[i]);
        if (!p) return true;
        if (p->z >= -1.0f && p->z <= 1.0f) allBeyond = false;
        vertices_.push_back({p->x, p->y, p->z, color, uvs[i].x, uvs[i].y});
    }
    if (allBeyond) return true;
    return device_.DrawQuads(state, vertices_, why);
}

bool SceneDrawer::DrawMesh(const View& v, MeshRenderer& r, bool blended, std::string& why) {
    const SceneObject& object = r.GetSceneObject();
    const auto* filter = object.GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
    if (!mesh || mesh->Triangles().empty()) return true;
    // A mesh that reports a problem is stopped before DrawMeshData, which indexes its arrays by
    // vertex number. FirstReportOf guards the warning, because this code runs again for each frame
    // and camera.
    if (std::string problem = mesh->Data().Problem(); !problem.empty()) {
        if (r.FirstReportOf(*mesh))
            r.GetEngine().GetLog().Warning("Mesh renderer of '" + object.Name() + "' draws nothing: mesh '" +
                                           mesh->Name() + "': " + problem);
        return true;
    }
    return DrawMeshData(v, object, mesh->Data(), LookOf(r), blended, why);
}

// Takes the common Renderer base so that plain and skinned meshes resolve colour, texture and
// light map alike. The material may be null and is passed on as it is.
SceneDrawer::MeshLook SceneDrawer::LookOf(const Renderer& r) {
    const Material* material = r.SharedMaterial();
    return {material, r.DrawColor(material), r.DrawTexture(material), r.LightmapIndex(), r.LightmapScaleOffset()};
}

// Draws the vertices that Skin() returns in place of a shared mesh; null or no triangles means
// nothing to show. They still go through the object's own transform in DrawMeshData.
bool SceneDrawer::DrawSkinned(const View& v, SkinnedMeshRenderer& r, bool blended, std::string& why) {
    const MeshData* skinned = r.Skin();
    if (!skinned || skinned->triangles.empty()) return true;
    return DrawMeshData(v, r.GetSceneObject(), *skinned, LookOf(r), blended, why);
}

bool SceneDrawer::DrawTerrain(const View& v, const Terrain& t, std::string& why) {
    const Mesh* grid = t.GridMesh();
    if (!grid || grid->Triangles().empty()) return true;
    const Material* m = t.MaterialTemplate();
    // White is the neutral tint: without a material or a colour property the vertex colours pass
    // through unchanged.
    const glm::vec4 color = m && m->HasProperty(Material::kColor) ? m->Color() : glm::vec4(1.0f);
    const MeshLook look{m, color, m ? m->MainTexture() : nullptr, t.LightmapIndex(), t.LightmapScaleOffset()};
    return DrawMeshData(v, t.GetSceneObject(), grid->Data(), look, false, why);
}

// The common path for plain, skinned and terrain meshes. It projects each vertex on the CPU and
// submits one vertex per mesh vertex, so the mesh's triangle indices can be used unchanged.
bool SceneDrawer::DrawMeshData(const View& v, const SceneObject& object, const MeshData& data, const MeshLook& look,
                               bool blended, std::string& why) {
    const glm::vec4 tint = look.tint;
    DrawState state;
    state.clip = v.clip;
    state.depthTest = true;
    state.depthWrite = !blended;
    state.blend = BlendOf(look.material, tint.a < 1.0f);
    // Overrides the line above for callers that chose the opaque pass. It matters for terrain,
    // whose material could otherwise ask for blending while depth is being written.
    if (!blended) state.blend = BlendMode::Opaque;
    state.texture = DeviceTexture(look.texture);
    // A material that lays its texture out by scale and offset tiles it.
    const Material* material = look.material;
    // Scale is in x and y, offset in z and w; (1, 1, 0, 0) leaves the UVs as they are.
    const glm::vec4 texST = material ? material->TextureScaleOffset(Material::kMainTex) : glm::vec4(1, 1, 0, 0);
    state.repeat = material && material->HasTextureScaleOffset(Material::kMainTex);
    // A light map index within the installed list multiplies the mesh by its part of that light map, placed by
    // the second UV set (the first when the mesh has none).
    const Texture* lightmap = LightmapSettings::Of(object.GetEngine()).ColorAt(look.lightmapIndex);
    state.lightmap = DeviceTexture(lightmap);
    const glm::vec4 scaleOffset = look.lightmapScaleOffset;

    const glm::mat4 toClip = v.viewProjection * object.GetTransform().LocalToWorldMatrix();
    const std::vector<glm::vec2>& lightUvs = data.uv2.empty() ? data.uv : data.uv2;
    vertices_.clear();
    for (size_t i = 0; i < data.vertices.size(); ++i) {
        const std::optional<glm::vec3> p = v.Pixel(toClip * glm::vec4(data.vertices[i], 1.0f));
        // Meshes are not cut at the camera's plane: one reaching behind a perspective camera is left out.
        if (!p) return true;
        // Missing vertex colours count as white and missing UVs as zero, so a mesh may leave out
        // either. Scale and offset act before v is turned over: v = 0.25 with scale 2 and offset
        // 0.5 becomes 1.0, which is sent as 0.
        const glm::vec4 c = (data.colors.empty() ? glm::vec4(1.0f) : data.colors[i]) * tint;
        const glm::vec2 uv = (data.uv.empty() ? glm::vec2(0.0f) : data.uv[i]) * glm::vec2(texST.x, texST.y) +
                             glm::vec2(texST.z, texST.w);
        // Mesh UVs count v up from the texture's bottom; the device counts it down from the top row.
        glm::vec2 light(0.0f);
        if (state.lightmap && !lightUvs.empty())
            light = lightUvs[i] * glm::vec2(scaleOffset.x, scaleOffset.y) + glm::vec2(scaleOffset.z, scaleOffset.w);
        vertices_.push_back({p->x, p->y, p->z, ToRgba(c), uv.x, 1.0f - uv.y, light.x, 1.0f - light.y});
    }
    indices_.assign(data.triangles.begin(), data.triangles.end());
    return device_.DrawTriangles(state, vertices_, indices_, why);
}

// Turns the points into a flat ribbon that faces the camera: two vertices per point, one to each
// side, and two triangles per stretch. Width and colour run from start to end by the share of the
// length covered.
bool SceneDrawer::DrawLine(const View& v, const LineRenderer& r, std::string& why) {
    const std::vector<glm::vec3>& local = r.Positions();
    std::vector<glm::vec3> points = local;
    if (!r.UseWorldSpace()) {
        const Transform& t = r.GetSceneObject().GetTransform();
        for (glm::vec3& p : points) p = t.TransformPoint(p);
    }
    std::vector<float> along(points.size(), 0.0f); // length up to each point
    // Measured between the unprojected points, so the texture and the gradients do not shift with
    // perspective.
    for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::distance(points[i - 1], points[i]);
    const float total = along.back();

    const Material* material = r.SharedMaterial();
    const glm::vec4 tint = r.DrawColor(material);
    DrawState state;
    state.clip = v.clip;
    state.depthTest = true;
    state.depthWrite = false;
    // Passing true rules out the opaque mode, so a line is blended as Alpha or Additive even with
    // a solid colour.
    state.blend = BlendOf(material, true);
    state.texture = DeviceTexture(r.DrawTexture(material));

    vertices_.clear();
    indices_.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        // An inner point takes its direction from its two neighbours, so the stretches meeting
        // there share one edge. The first and last point use themselves in place of the missing
        // neighbour.
        const glm::vec3 before = points[i > 0 ? i - 1 : i], after = points[i + 1 < points.size() ? i + 1 : i];
        glm::vec3 direction = after - before;
        // Orthographic sight lines are parallel, so one direction serves for the whole line; in
        // perspective each point has its own direction to the eye.
        const glm::vec3 toEye = v.orthographic ? -v.forward : v.eye - points[i];
        glm::vec3 side = glm::cross(direction, toEye);
        const float sideLength = glm::length(side);
        // A point whose line runs straight at the camera (or repeats its neighbours) has no width to show.
        side = sideLength > 1e-6f ? side / sideLength : glm::vec3(0.0f);
        // Points with running lengths 0, 3 and 4 get t = 0, 0.75 and 1. When all points coincide
        // the length is zero, and their index is used to avoid dividing by it. A width going from
        // 1 to 3 is 2.5 at t = 0.75, so each side gets 1.25.
        const float t = total > 0.0f ? along[i] / total : float(i) / float(points.size() - 1);
        const float half = 0.5f * (r.StartWidth() + (r.EndWidth() - r.StartWidth()) * t);
        const glm::vec4 color = (r.StartColor() + (r.EndColor() - r.StartColor()) * t) * tint;
        for (float s : {-1.0f, 1.0f}) {
            const std::optional<glm::vec3> p = v.Pixel(v.viewProjection * glm::vec4(points[i] + side * half * s, 1.0f));
            // One point behind a perspective camera drops the whole line, since nothing has been
            // submitted yet.
            if (!p) return true;
            vertices_.push_back({p->x, p->y, p->z, ToRgba(color), t, s < 0 ? 1.0f : 0.0f});
        }
        if (i == 0) continue;
        // Point i owns vertices 2i and 2i + 1. For i = 1 the indices are 0, 1, 3 and 0, 3, 2, the
        // two halves of the first stretch.
        const auto a = uint32_t(2 * (i - 1)), b = uint32_t(2 * i);
        for (uint32_t index : {a, a + 1, b + 1, a, b + 1, b}) indices_.push_back(index);
    }
    return device_.DrawTriangles(state, vertices_, indices_, why);
}

} // namespace lumbera
