/*
 * Binds rays, render textures, cameras and sprite renderers to Lua classes, then brings in the
 * mesh and material classes through RegisterMeshApi, so one call to RegisterRenderApi covers them
 * all. Free functions supply creation, the static camera lookups and the size check, while most
 * accessors are bound straight from the engine types. A ray is built as a plain value, whereas a
 * render texture is created as an asset by the engine.
 */
#include "script/binding/RenderApi.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "script/binding/MeshApi.h"
#include "script/binding/StackRect.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace render_api {

Camera* MainCamera(Engine& engine) { return Camera::Main(engine); }
std::vector<Camera*> AllCameras(Engine& engine) { return Camera::AllCameras(engine); }
// Builds the whole camera list to take its size, so a script that also needs the cameras does
// better to read allCameras once and count that.
int AllCamerasCount(Engine& engine) { return int(Camera::AllCameras(engine).size()); }

Ray NewRay(const glm::vec3& origin, const glm::vec3& direction) {
    const float length = glm::length(direction);
    // Normalizes the direction, so (0, 3, 4) with length 5 becomes (0, 0.6, 0.8). A zero vector
    // would divide by zero, so at a length of 1e-6 or less the ray points along +z instead.
    return {origin, length > 1e-6f ? direction / length : glm::vec3(0.0f, 0.0f, 1.0f)};
}
// The distance counts in lengths of r.direction, which is 1 for a ray from NewRay: origin (1, 0,
// 0), direction (0, 0.6, 0.8) and distance 10 give (1, 6, 8).
glm::vec3 RayPoint(const Ray& r, float distance) { return r.origin + r.direction * distance; }

RenderTexture* NewRenderTexture(Engine& engine, int width, int height, std::optional<int> depth) {
    // Checked before the asset is created, so a refused size such as 0 x 256 leaves nothing behind
    // in the engine.
    if (width < 1 || height < 1)
        throw std::invalid_argument("RenderTexture.New: the size must be at least 1 x 1, not " + std::to_string(width) +
                                    " x " + std::to_string(height));
    // An omitted depth argument counts as 0.
    return engine.CreateAsset<RenderTexture>("RenderTexture", width, height, depth.value_or(0));
}
int TextureWidth(const RenderTexture& t) { return t.Width(); }
int TextureHeight(const RenderTexture& t) { return t.Height(); }

void RegisterRayAndTarget(lua_State* L) {
    Class<Ray>(L, "Ray")
        .Static<&NewRay>("New")
        .Field<&Ray::origin>("origin")
        .Field<&Ray::direction>("direction")
        .Method<&RayPoint>("GetPoint");
    Class<RenderTexture>(L, "RenderTexture")
        .Static<&NewRenderTexture>("New")
        .Property<&TextureWidth>("width")
        .Property<&TextureHeight>("height")
        .Property<&RenderTexture::DepthBits>("depth");
}

void RegisterCamera(lua_State* L) {
    using C = Camera;
    // rect can be assigned, whereas pixelRect, pixelWidth, pixelHeight and aspect have getters
    // alone. The static properties take the Engine rather than a camera, so `Camera.main` needs no
    // instance.
    Class<C>(L, "Camera")
        .StaticProperty<&MainCamera>("main")
        .StaticProperty<&AllCameras>("allCameras")
        .StaticProperty<&AllCamerasCount>("allCamerasCount")
        .Property<&C::Orthographic, &C::SetOrthographic>("orthographic")
        .Property<&C::FieldOfView, &C::SetFieldOfView>("fieldOfView")
        .Property<&C::OrthographicSize, &C::SetOrthographicSize>("orthographicSize")
        .Property<&C::NearClipPlane, &C::SetNearClipPlane>("nearClipPlane")
        .Property<&C::FarClipPlane, &C::SetFarClipPlane>("farClipPlane")
        .Property<&C::Depth, &C::SetDepth>("depth")
        .Property<&C::CullingMask, &C::SetCullingMask>("cullingMask")
        .Property<&C::ClearFlagsValue, &C::SetClearFlagsValue>("clearFlags")
        .Property<&C::BackgroundColor, &C::SetBackgroundColor>("backgroundColor")
        .Property<&C::GetRect, &C::SetRect>("rect")
        .Property<&C::PixelRect>("pixelRect")
        .Property<&C::PixelWidth>("pixelWidth")
        .Property<&C::PixelHeight>("pixelHeight")
        .Property<&C::Aspect>("aspect")
        .Property<&C::TargetTexture, &C::SetTargetTexture>("targetTexture")
        .Method<&C::WorldToScreenPoint>("WorldToScreenPoint")
        .Method<&C::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Method<&C::WorldToViewportPoint>("WorldToViewportPoint")
        .Method<&C::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Method<&C::ScreenToViewportPoint>("ScreenToViewportPoint")
        .Method<&C::ViewportToScreenPoint>("ViewportToScreenPoint")
        .Method<&C::ScreenPointToRay>("ScreenPointToRay")
        .Method<&C::ViewportPointToRay>("ViewportPointToRay");
}

void RegisterSpriteRenderer(lua_State* L) {
    using S = SpriteRenderer;
    // The sorting members are bound on SpriteRenderer itself, under the same script names that
    // RegisterRenderers gives them on Renderer.
    Class<S>(L, "SpriteRenderer")
        .Property<&S::GetSprite, &S::SetSprite>("sprite")
        .Property<&S::Color, &S::SetColor>("color")
        .Property<&S::FlipX, &S::SetFlipX>("flipX")
        .Property<&S::FlipY, &S::SetFlipY>("flipY")
        .Property<&S::SortingLayer, &S::SetSortingLayer>("sortingLayer")
        .Property<&S::SortingOrder, &S::SetSortingOrder>("sortingOrder");
}

} // namespace render_api

void RegisterRenderApi(lua_State* L) {
    using namespace render_api;
    RegisterRayAndTarget(L);
    RegisterCamera(L);
    RegisterSpriteRenderer(L);
    RegisterMeshApi(L);
}

} // namespace lumbera::script
