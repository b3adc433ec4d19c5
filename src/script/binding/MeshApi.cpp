/*
 * Binds the engine's mesh, material, property block, renderer, terrain and line types to Lua
 * classes. Most entries name an engine member function directly; small free functions cover asset
 * creation, material names and a property block's value store. Such a function takes the object as
 * its first parameter, or the Engine when it creates an asset. RegisterMeshApi runs the three
 * registration steps on one state. Filling a block from a renderer goes through a raw Lua
 * function, which reads its arguments off the stack itself.
 */
#include "script/binding/MeshApi.h"

#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"

#include <optional>
#include <string>
#include <vector>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace mesh_api {

Mesh* NewMesh(Engine& engine) { return engine.CreateAsset<Mesh>("Mesh"); }

// Material.New(shaderName) or Material.New(material): a new material of that shader, or a copy.
Material* NewMaterial(Engine& engine, const std::string& shader) {
    // The first argument names the asset and the second goes to the material, so a new material
    // starts out with its shader's name; CopyMaterial passes the source's name instead.
    return engine.CreateAsset<Material>(shader, shader);
}
Material* CopyMaterial(Engine& engine, const Material& from) { return engine.CreateAsset<Material>(from.Name(), from); }
std::string MaterialName(const Material& m) { return m.Name(); }
void SetMaterialName(Material& m, const std::string& name) { m.SetName(name); }

void RegisterAssets(lua_State* L) {
    // A property given one function has a getter and no setter, as vertexCount does; assigning
    // `mesh.vertices` goes through SetVertices.
    Class<Mesh>(L, "Mesh")
        .Static<&NewMesh>("New")
        .Property<&Mesh::Vertices, &Mesh::SetVertices>("vertices")
        .Property<&Mesh::Triangles, &Mesh::SetTriangles>("triangles")
        .Property<&Mesh::Colors, &Mesh::SetColors>("colors")
        .Property<&Mesh::Normals, &Mesh::SetNormals>("normals")
        .Property<&Mesh::Uv, &Mesh::SetUv>("uv")
        .Property<&Mesh::Uv2, &Mesh::SetUv2>("uv2")
        .Property<&Mesh::VertexCount>("vertexCount")
        .Method<&Mesh::Clear>("Clear");
    using M = Material;
    // New has two candidates told apart by their argument: a string reaches NewMaterial and a
    // material reaches CopyMaterial.
    Class<M>(L, "Material")
        .Static<&NewMaterial, &CopyMaterial>("New")
        .Property<&MaterialName, &SetMaterialName>("name")
        .Property<&M::Shader, &M::SetShader>("shader")
        .Property<&M::Color, &M::SetMainColor>("color")
        .Property<&M::MainTexture, &M::SetMainTexture>("mainTexture")
        .Method<&M::GetColor>("GetColor")
        .Method<&M::SetColor>("SetColor")
        .Method<&M::GetFloat>("GetFloat")
        .Method<&M::SetFloat>("SetFloat")
        .Method<&M::GetTexture>("GetTexture")
        .Method<&M::SetTexture>("SetTexture")
        .Method<&M::HasProperty>("HasProperty")
        .Property<&M::MainTextureScale, &M::SetMainTextureScale>("mainTextureScale")
        .Property<&M::MainTextureOffset, &M::SetMainTextureOffset>("mainTextureOffset")
        .Method<&M::GetTextureScale>("GetTextureScale")
        .Method<&M::SetTextureScale>("SetTextureScale")
        .Method<&M::GetTextureOffset>("GetTextureOffset")
        .Method<&M::SetTextureOffset>("SetTextureOffset");
}

// A property block's reads give what it was set to, zero (or no texture) for a name it does not have.
using Block = MaterialPropertyBlock;
// The setters write to the block's own values, not to a renderer; a script passes the block to
// renderer:SetPropertyBlock afterwards to hand them over.
void BlockSetColor(Block& b, const std::string& name, const glm::vec4& c) { b.values.SetColor(name, c); }
void BlockSetFloat(Block& b, const std::string& name, float v) { b.values.SetFloat(name, v); }
void BlockSetTexture(Block& b, const std::string& name, Texture* t) { b.values.SetTexture(name, t); }
glm::vec4 BlockGetColor(const Block& b, const std::string& name) {
    // FindColor gives an empty optional for an absent name, which becomes (0, 0, 0, 0), alpha
    // included. A script thus cannot tell an absent colour from one set to zero by this read.
    return b.values.FindColor(name).value_or(glm::vec4(0.0f));
}
float BlockGetFloat(const Block& b, const std::string& name) { return b.values.FindFloat(name).value_or(0.0f); }
Texture* BlockGetTexture(const Block& b, const std::string& name) { return b.values.FindTexture(name); }
void BlockClear(Block& b) { b.values.Clear(); }
bool BlockIsEmpty(const Block& b) { return b.values.Empty(); }

void RegisterPropertyBlock(lua_State* L) {
    // Blocks are made through Ctor and not by Engine::CreateAsset, so unlike NewMesh and
    // NewMaterial this New takes no engine.
    Class<Block>(L, "MaterialPropertyBlock")
        .Static<Ctor<Block>>("New")
        .Method<&BlockSetColor>("SetColor")
        .Method<&BlockSetFloat>("SetFloat")
        .Method<&BlockSetTexture>("SetTexture")
        .Method<&BlockGetColor>("GetColor")
        .Method<&BlockGetFloat>("GetFloat")
        .Method<&BlockGetTexture>("GetTexture")
        .Method<&BlockClear>("Clear")
        .Property<&BlockIsEmpty>("isEmpty");
}

// renderer:GetPropertyBlock(block) fills the script's own block, as a bound T& would be an extra result.
int GetPropertyBlockInto(lua_State* L) {
    const Renderer& renderer = detail::GetObject<Renderer>(L, 1);
    // Get must yield the block the script holds, not a copy, or the values written by the renderer
    // would be lost when this returns.
    renderer.GetPropertyBlock(BoxStack<Block>::Get(L, 2));
    // No results: `local b = r:GetPropertyBlock(block)` leaves b nil, and the script reads the
    // values from block.
    return 0;
}

void RegisterRenderers(lua_State* L) {
    using R = Renderer;
    // material and sharedMaterial, and their plural forms, go to separate accessor pairs of
    // Renderer, so the names are not interchangeable.
    Class<R>(L, "Renderer")
        .Property<&R::OwnMaterial, &R::SetOwnMaterial>("material")
        .Property<&R::SharedMaterial, &R::SetSharedMaterial>("sharedMaterial")
        .Property<&R::OwnMaterials, &R::SetOwnMaterials>("materials")
        .Property<&R::SharedMaterials, &R::SetSharedMaterials>("sharedMaterials")
        .Method<&R::SetPropertyBlock>("SetPropertyBlock")
        .RawMethod("GetPropertyBlock", &GetPropertyBlockInto)
        .Method<&R::HasPropertyBlock>("HasPropertyBlock")
        .Property<&R::SortingLayer, &R::SetSortingLayer>("sortingLayer")
        .Property<&R::SortingOrder, &R::SetSortingOrder>("sortingOrder")
        .Property<&R::LightmapIndex, &R::SetLightmapIndex>("lightmapIndex")
        .Property<&R::LightmapScaleOffset, &R::SetLightmapScaleOffset>("lightmapScaleOffset");
    Class<MeshRenderer>(L, "MeshRenderer");
    using K = SkinnedMeshRenderer;
    Class<K>(L, "SkinnedMeshRenderer")
        .Property<&K::SharedMesh, &K::SetSharedMesh>("sharedMesh")
        .Property<&K::Bones, &K::SetBones>("bones");
    Class<MeshFilter>(L, "MeshFilter")
        .Property<&MeshFilter::OwnMesh, &MeshFilter::SetOwnMesh>("mesh")
        .Property<&MeshFilter::SharedMesh, &MeshFilter::SetSharedMesh>("sharedMesh");
    // TerrainData gets no members here; a script receives one from `terrain.terrainData`, which
    // has a getter alone.
    Class<TerrainData>(L, "TerrainData");
    using T = Terrain;
    Class<T>(L, "Terrain")
        .Property<&T::HeightmapResolution>("heightmapResolution")
        .Property<&T::Size>("size")
        .Method<&T::HeightAt>("HeightAt")
        .Method<&T::SampleHeight>("SampleHeight")
        .Property<&T::Data>("terrainData")
        .Property<&T::MaterialTemplate, &T::SetMaterialTemplate>("materialTemplate")
        .Property<&T::LightmapIndex, &T::SetLightmapIndex>("lightmapIndex")
        .Property<&T::LightmapScaleOffset, &T::SetLightmapScaleOffset>("lightmapScaleOffset");
    using Line = LineRenderer;
    // The two ends have separate accessors for width and colour, so an even line takes two
    // assignments: `line.startWidth = 0.2` calls SetStartWidth and leaves SetEndWidth uncalled.
    Class<Line>(L, "LineRenderer")
        .Property<&Line::PositionCount, &Line::SetPositionCount>("positionCount")
        .Method<&Line::SetPosition>("SetPosition")
        .Method<&Line::GetPosition>("GetPosition")
        .Method<&Line::SetPositions>("SetPositions")
        .Property<&Line::StartWidth, &Line::SetStartWidth>("startWidth")
        .Property<&Line::EndWidth, &Line::SetEndWidth>("endWidth")
        .Property<&Line::StartColor, &Line::SetStartColor>("startColor")
        .Property<&Line::EndColor, &Line::SetEndColor>("endColor")
        .Property<&Line::UseWorldSpace, &Line::SetUseWorldSpace>("useWorldSpace");
}

} // namespace mesh_api

// The using-directive sits inside the function, so the short helper names do not spill into
// lumbera::script, where they could meet those of other files.
void RegisterMeshApi(lua_State* L) {
    using namespace mesh_api;
    RegisterAssets(L);
    RegisterPropertyBlock(L);
    RegisterRenderers(L);
}

} // namespace lumbera::script
