// Meshes, materials, property blocks and the mesh and line renderers, driven from Lua against a real engine.
#include "BindingTestFixture.h"
#include "engine/assets/Material.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "script/binding/EngineApi.h"
#include "script/binding/RenderApi.h"

namespace lumbera::script::test {
namespace {

// Drives the render bindings from Lua chunks whose own asserts do most of the checking. SetUp
// first registers the render component types with the engine, then opens a Lua state with the
// engine and render bindings, so a chunk can build scene objects and add components by name. Each
// test makes its own objects. Much of the checking is about ownership: which reads hand out a copy
// and which hand out the shared object. C++ steps in where the result lies outside the chunk, in
// an error message or the engine's log.
class MeshApiTest : public BindingTest {
protected:
    void SetUp() override {
        // The chunks ask for components by name, as in AddComponent('MeshRenderer'), so the types
        // are registered before any chunk runs.
        RegisterRenderComponents(engine.ComponentTypes());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterRenderApi(L);
        });
    }
};

// Lua arrays count from 1 while triangle values count vertices from 0: m.triangles[3] is 2, which
// means the vertex at m.vertices[3]. To move one point, a script reads the array, changes it and
// assigns the whole array back.
TEST_F(MeshApiTest, MeshArraysReadAndWrite) {
    Run(R"lua(
        local m = Mesh.New()
        assert(m.vertexCount == 0 and #m.vertices == 0)
        m.vertices = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(0, 1, 0)}
        m.triangles = {0, 1, 2}
        m.colors = {Color.New(1, 0, 0, 1), Color.New(0, 1, 0, 1), Color.New(0, 0, 1, 1)}
        m.uv = {Vector2.New(0, 0), Vector2.New(1, 0), Vector2.New(0, 1)}
        m.uv2 = m.uv
        m.normals = {Vector3.New(0, 0, -1), Vector3.New(0, 0, -1), Vector3.New(0, 0, -1)}
        assert(m.vertexCount == 3)
        assert(m.vertices[2] == Vector3.New(1, 0, 0))
        assert(m.triangles[3] == 2 and #m.triangles == 3)
        assert(m.colors[3] == Color.New(0, 0, 1, 1))
        assert(m.uv[3] == Vector2.New(0, 1) and m.uv2[2] == Vector2.New(1, 0))
        assert(m.normals[1] == Vector3.New(0, 0, -1))
        -- A copy of the array: changing it does not change the mesh until it is set back.
        local v = m.vertices
        v[1] = Vector3.New(5, 5, 5)
        assert(m.vertices[1] == Vector3.New(0, 0, 0))
        m:Clear()
        assert(m.vertexCount == 0 and #m.triangles == 0)
    )lua");
}

// Reading a value that was never set gives zero, a colour of four zeros or nil for a texture,
// without an error, so only HasProperty tells unset from zero. The color and mainTexture
// properties are the '_Color' and '_MainTex' entries under another name. Material.New takes a
// shader name or a material to copy.
TEST_F(MeshApiTest, MaterialsKeepNamedValues) {
    // 0.25 and 0.5 are exact in binary, so plain == holds after a round trip at any float width.
    Run(R"lua(
        local m = Material.New('Unlit/Texture')
        assert(m.shader == 'Unlit/Texture' and m.name == 'Unlit/Texture')
        assert(not m:HasProperty('_Color') and m.color == Color.New(0, 0, 0, 0))
        m.color = Color.New(1, 0.5, 0, 1)
        assert(m:HasProperty('_Color') and m:GetColor('_Color') == Color.New(1, 0.5, 0, 1))
        m:SetFloat('_Cutoff', 0.25)
        assert(m:GetFloat('_Cutoff') == 0.25 and m:GetFloat('_Other') == 0)
        local t = RenderTexture.New(4, 4)
        m.mainTexture = t
        assert(m:GetTexture('_MainTex') == t and m:HasProperty('_MainTex'))
        m:SetTexture('_Mask', t)
        assert(m:GetTexture('_Mask') == t and m:GetTexture('_None') == nil)
        m.name = 'Fish'
        local copy = Material.New(m)
        assert(copy.name == 'Fish' and copy.color == m.color and copy:GetFloat('_Cutoff') == 0.25)
        copy.color = Color.New(0, 0, 0, 1)
        assert(m.color == Color.New(1, 0.5, 0, 1), 'a copy is apart')
    )lua");
}

// The block is reused on purpose: r is given _Freeze = 1, then the block changes to 0 and goes to
// other. Reading both into the same back gives 1, then 0, so a read replaces the value left from
// the one before. Setting an empty block takes the renderer's block away, whereas clearing back
// alone leaves r as it was.
TEST_F(MeshApiTest, PropertyBlocksAreCopiedInAndOut) {
    Run(R"lua(
        local o = SceneObject.New('Fish')
        local r = o:AddComponent('MeshRenderer')
        local other = SceneObject.New('Other'):AddComponent('MeshRenderer')
        local block = MaterialPropertyBlock.New()
        assert(block.isEmpty and not r:HasPropertyBlock())
        block:SetColor('_Tex_Color', Color.New(1, 0.8, 0.8, 1))
        block:SetFloat('_Freeze', 1)
        assert(not block.isEmpty and block:GetFloat('_Freeze') == 1 and block:GetColor('_Nothing') == Color.New(0, 0, 0, 0))
        r:SetPropertyBlock(block)
        block:SetFloat('_Freeze', 0) -- the renderer keeps what it was given
        other:SetPropertyBlock(block)
        local back = MaterialPropertyBlock.New()
        r:GetPropertyBlock(back)
        assert(back:GetFloat('_Freeze') == 1 and back:GetColor('_Tex_Color') == Color.New(1, 0.8, 0.8, 1))
        other:GetPropertyBlock(back)
        assert(back:GetFloat('_Freeze') == 0)
        back:Clear()
        assert(back.isEmpty and r:HasPropertyBlock())
        r:SetPropertyBlock(back)
        assert(not r:HasPropertyBlock())
    )lua");
    // A nil block must raise an error that names the expected type; the rest of the wording is
    // left open.
    const std::string error = ErrorOf("SceneObject.New('X'):AddComponent('MeshRenderer'):GetPropertyBlock(nil)");
    EXPECT_NE(error.find("MaterialPropertyBlock"), std::string::npos) << error;
}

// Reading material has a side effect: the first read puts a copy in the renderer and later reads
// return that same copy. From then on a.sharedMaterial is the copy too, while b still holds the
// original. With two slots, materials makes one copy per slot, so {shared, shared} becomes two
// different materials.
TEST_F(MeshApiTest, ARenderersOwnMaterialIsACopyMadeOnce) {
    Run(R"lua(
        local shared = Material.New('Unlit/Color')
        shared.name = 'Shared'
        shared.color = Color.New(1, 1, 1, 1)
        local a = SceneObject.New('A'):AddComponent('MeshRenderer')
        local b = SceneObject.New('B'):AddComponent('MeshRenderer')
        a.sharedMaterial = shared
        b.sharedMaterial = shared
        assert(a.sharedMaterial == shared and b.sharedMaterial == shared)
        local own = a.material
        assert(own ~= shared and own.name == 'Shared (Instance)' and a.material == own)
        own.color = Color.New(1, 0, 0, 1)
        assert(shared.color == Color.New(1, 1, 1, 1) and b.sharedMaterial.color == Color.New(1, 1, 1, 1))
        assert(a.sharedMaterial == own)
        b.sharedMaterials = {shared, shared}
        local mats = b.materials
        assert(#mats == 2 and mats[1] ~= shared and mats[1] ~= mats[2])
        a.lightmapIndex = 3
        a.lightmapScaleOffset = Color.New(0.5, 0.5, 0, 0.5)
        a.sortingOrder = 4
        assert(a.lightmapIndex == 3 and a.lightmapScaleOffset == Color.New(0.5, 0.5, 0, 0.5) and a.sortingOrder == 4)
        assert(SceneObject.New('C'):AddComponent('MeshRenderer').lightmapIndex == -1)
    )lua");
}

// The first read of mesh swaps in a copy that later reads return. Emptying that copy leaves the
// shared mesh with its one vertex.
TEST_F(MeshApiTest, AFiltersOwnMeshIsACopy) {
    Run(R"lua(
        local shared = Mesh.New()
        shared.vertices = {Vector3.New(0, 0, 0)}
        local f = SceneObject.New('A'):AddComponent('MeshFilter')
        f.sharedMesh = shared
        local own = f.mesh
        assert(own ~= shared and f.mesh == own and own.vertexCount == 1)
        own.vertices = {}
        assert(shared.vertexCount == 1)
    )lua");
}

// Unlike a filter's mesh, sharedMesh hands back the very object that was set. Before anything is
// set it is nil, but bones is an empty array, so a script can take its length at once.
TEST_F(MeshApiTest, ASkinnedRenderersMeshAndBones) {
    Run(R"lua(
        local r = SceneObject.New('Skin'):AddComponent('SkinnedMeshRenderer')
        assert(r.sharedMesh == nil and #r.bones == 0)
        local a, b = SceneObject.New('A').transform, SceneObject.New('B').transform
        r.bones = {a, b}
        assert(#r.bones == 2 and r.bones[1] == a and r.bones[2] == b)
        local m = Mesh.New()
        r.sharedMesh = m
        assert(r.sharedMesh == m)
    )lua");
}

// Positions count from 0 here, unlike Lua arrays: after SetPositions with two points,
// GetPosition(1) is the second, (2, 0, 0). SetPositions also sets the count, here from 3 down to
// 2, and points added by raising positionCount start at zero. The end width is compared with a
// tolerance because 0.1 has no exact binary form.
TEST_F(MeshApiTest, LinePositionsAndWidths) {
    Run(R"lua(
        local l = SceneObject.New('Bolt'):AddComponent('LineRenderer')
        assert(l.positionCount == 0 and l.startWidth == 1 and l.useWorldSpace)
        l.positionCount = 3
        assert(l:GetPosition(2) == Vector3.New(0, 0, 0))
        l:SetPosition(1, Vector3.New(1, 2, 3))
        assert(l:GetPosition(1) == Vector3.New(1, 2, 3))
        l:SetPositions({Vector3.New(1, 0, 0), Vector3.New(2, 0, 0)})
        assert(l.positionCount == 2 and l:GetPosition(1) == Vector3.New(2, 0, 0))
        l.startWidth = 0.5; l.endWidth = 0.1
        l.startColor = Color.New(1, 0, 0, 1); l.endColor = Color.New(0, 0, 1, 0)
        l.useWorldSpace = false
        assert(l.startWidth == 0.5 and math.abs(l.endWidth - 0.1) < 1e-6 and not l.useWorldSpace)
        assert(l.startColor == Color.New(1, 0, 0, 1) and l.endColor == Color.New(0, 0, 1, 0))
        l.material = Material.New('Particles/Additive')
        assert(l.sharedMaterial.shader == 'Particles/Additive')
    )lua");
    // The capture is in place before the chunk runs, so the messages from its bad calls are
    // recorded.
    LogCapture log(engine.GetLog());
    // A bad index is logged, not raised: the chunk runs on past SetPosition(5), and
    // GetPosition(-1) answers the zero vector. With positionCount 1 the valid range is 0..0, which
    // both messages quote.
    Run("local l = SceneObject.New('Short'):AddComponent('LineRenderer') l.positionCount = 1 "
        "l:SetPosition(5, Vector3.New(1, 1, 1)) assert(l:GetPosition(-1) == Vector3.New(0, 0, 0))");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetPosition on line renderer of 'Short': index 5 is outside 0..0"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetPosition on line renderer of 'Short': index -1 is outside 0..0"));
}

} // namespace
} // namespace lumbera::script::test
