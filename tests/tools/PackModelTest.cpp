// Model files (glTF, OBJ) packed by `lumbera pack` into meshes, materials, a template of the node tree and clips,
// loaded back through the bundle reader; bad model files refused with one line.
#include "engine/anim/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/template/ObjectTemplate.h"
#include "tools/PackCommand.h"
#include "tools/PackOutput.h"

#include "tools/AssemblyFixture.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include <cstring>
#include <sstream>

using namespace lumbera;
using namespace lumbera::test;

namespace {

using Json = nlohmann::json;

// Builds a glTF file and its binary buffer (written beside it as "<name>.bin") from plain arrays.
struct GltfBuilder {
    // The asset version is mandatory in glTF, and scene 0 refers to the single entry each writer
    // puts in "scenes". The other sections are added as needed.
    Json doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}};
    std::string bin;

    // Appends an accessor of floats (type "SCALAR", "VEC2", ...) and returns its index.
    int Floats(const std::vector<float>& values, const char* type, int components) {
        // The count is in elements, not numbers: 12 floats of type VEC3 give 48 bytes and a count
        // of 4. The length of values must be a multiple of components.
        return Add(values.data(), values.size() * 4, 5126, int(values.size()) / components, type);
    }
    int Shorts(const std::vector<uint16_t>& values, const char* type, int components) {
        return Add(values.data(), values.size() * 2, 5123, int(values.size()) / components, type);
    }
    // Call this last: it records the buffer's size as it is now, so data added afterwards would
    // lie outside the declared length. The uri is a bare file name, which is resolved against the
    // folder of the .gltf file.
    void Write(TempDir& dir, const std::string& folder, const std::string& name) {
        doc["buffers"] = Json::array({{{"uri", name + ".bin"}, {"byteLength", bin.size()}}});
        dir.Write(folder + "/" + name + ".gltf", doc.dump());
        dir.Write(folder + "/" + name + ".bin", bin);
    }

private:
    int Add(const void* data, size_t bytes, int componentType, int count, const char* type) {
        while (bin.size() % 4) bin.push_back('\0');
        // The padding above starts every view on a multiple of 4, as floats need. A view of three
        // shorts ends at byte 6, so the next one would begin at byte 8.
        const size_t offset = bin.size();
        bin.append(static_cast<const char*>(data), bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        // Each call adds one view and one accessor, so the two indexes stay equal. Callers use the
        // returned accessor index in attributes, samplers and skins.
        const int view = int(doc["bufferViews"].size()) - 1;
        Json accessor = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
        // The type is wrapped in a std::string because == on two char pointers would compare
        // addresses. Every VEC3 of floats gets bounds, including normals and animated
        // translations, where they do no harm.
        if (componentType == 5126 && std::string(type) == "VEC3") {
            // Positions need their bounds.
            const float* f = static_cast<const float*>(data);
            // Both bounds start from the first element, so there must be at least one. The quad's
            // positions give a minimum of (0, 0, 0) and a maximum of (1, 1, 0).
            std::vector<float> lo(f, f + 3), hi(f, f + 3);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) {
                    lo[size_t(c)] = std::min(lo[size_t(c)], f[i * 3 + c]);
                    hi[size_t(c)] = std::max(hi[size_t(c)], f[i * 3 + c]);
                }
            accessor["min"] = lo;
            accessor["max"] = hi;
        }
        doc["accessors"].push_back(accessor);
        return int(doc["accessors"].size()) - 1;
    }
};

// A quad "Quad" (two triangles over (0, 0)-(1, 1) in z = 0, facing +z) on node "Tail", below node "Body" at
// (1, 2, 3); a material "Scales" of colour (1, 0.5, 0.25, 1); an animation "Swim" moving the tail from x 0 to
// 2 and turning it 90 degrees about z over one second.
void WriteFishGltf(TempDir& dir) {
    GltfBuilder g;
    const int position = g.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
    const int normal = g.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int uv = g.Floats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
    // from +z, in line with the normals.
    const int indices = g.Shorts({0, 1, 2, 0, 2, 3}, "SCALAR", 1);
    const int times = g.Floats({0, 1}, "SCALAR", 1);
    // Key times need bounds in glTF as well, and Add writes them only for VEC3, so they are set by
    // hand.
    g.doc["accessors"][size_t(times)]["min"] = {0};
    g.doc["accessors"][size_t(times)]["max"] = {1};
    const int moves = g.Floats({0, 0, 0, 2, 0, 0}, "VEC3", 3);
    // glTF stores a quaternion as x, y, z, w. A turn by 90 degrees about z is (0, 0, sin 45, cos
    // 45), and both of those equal the square root of 0.5.
    const float h = std::sqrt(0.5f);
    const int turns = g.Floats({0, 0, 0, 1, 0, 0, h, h}, "VEC4", 4);
    g.doc["materials"] =
        Json::array({{{"name", "Scales"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}}}});
    g.doc["meshes"] = Json::array(
        {{{"name", "Quad"},
          {"primitives", Json::array({{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                       {"indices", indices},
                                       {"material", 0}}})}}});
    // Children, scenes and animation channels refer to nodes by their position in this array: 0 is
    // "Body" and 1 is "Tail". Reordering the nodes means changing those numbers too.
    g.doc["nodes"] = Json::array(
        {{{"name", "Body"}, {"translation", {1, 2, 3}}, {"children", {1}}}, {{"name", "Tail"}, {"mesh", 0}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    g.doc["animations"] =
        Json::array({{{"name", "Swim"},
                      {"samplers", Json::array({{{"input", times}, {"output", moves}, {"interpolation", "LINEAR"}},
                                                {{"input", times}, {"output", turns}, {"interpolation", "LINEAR"}}})},
                      {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
                                                {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}}})}}});
    g.Write(dir, "content/Sea", "Fish");
}

// A triangle "Tri" on node "Skin" bent by bones "A" (at the origin) and "B" (at (1, 0, 0)), all below node "Rig":
// vertex (0, 0, 0) follows A, (1, 0, 0) follows B, (0, 1, 0) half each.
void WriteRobotGltf(TempDir& dir) {
    GltfBuilder g;
    const int position = g.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    // Four joint slots for each vertex, counted within the skin's joint list and not among the
    // nodes: slot value 0 is node 1 ("A") and 1 is node 2 ("B"). Unused slots hold 0 and have
    // weight 0.
    const int joints = g.Shorts({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, "VEC4", 4);
    const int weights = g.Floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4", 4);
    // Matrices are stored column by column, so the last four numbers are the translation. The
    // second one moves x by -1, which undoes B's place at (1, 0, 0); A stands at the origin and
    // gets the identity.
    const int inverseBinds = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1, //
                                       1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                                      "MAT4", 16);
    // Without indices, the three vertices in their order are the triangle.
    g.doc["meshes"] = Json::array(
        {{{"name", "Tri"},
          {"primitives",
           Json::array({{{"attributes", {{"POSITION", position}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}}}})}}});
    g.doc["skins"] = Json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", inverseBinds}}});
    g.doc["nodes"] = Json::array({{{"name", "Rig"}, {"children", {1, 2, 3}}},
                                  {{"name", "A"}},
                                  {{"name", "B"}, {"translation", {1, 0, 0}}},
                                  {{"name", "Skin"}, {"mesh", 0}, {"skin", 0}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    g.Write(dir, "content/Sea", "Robot");
}

// A one-triangle model whose buffer is a file two folders up from it.
std::string OutsideBufferGltf() {
    GltfBuilder g;
    const int position = g.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    g.doc["meshes"] = Json::array({{{"primitives", Json::array({{{"attributes", {{"POSITION", position}}}}})}}});
    g.doc["nodes"] = Json::array({{{"mesh", 0}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    // Set by hand, without Write, so that the uri can leave the folder. From content/Sea the path
    // leads to secret.bin in the test directory. The declared length is 36 bytes: 3 vertices of 3
    // floats.
    g.doc["buffers"] = Json::array({{{"uri", "../../secret.bin"}, {"byteLength", g.bin.size()}}});
    return g.doc.dump();
}

class PackModel : public AssemblyFixture {
protected:
    // Packs dir's "Sea" folder with the real pack command into dir/out; the status, with its error lines.
    int Pack() {
        const PackServices services{codec, fonts, RegisterShellComponents};
        std::ostringstream out;
        // Clears the errors of an earlier run, so that ErrorLines speaks only of the latest one;
        // the test of bad models packs once for each of its cases.
        err.str("");
        return RunPack({(dir.Path() / "content").string(), (dir.Path() / "out").string()}, services, out, err,
                       ProgressBar::Style::Lines);
    }
    // Uses EXPECT because ASSERT cannot return from a function with a result. After a failed pack
    // it still tries to open the bundle, so callers check the pointer themselves. The folder "Sea"
    // makes a bundle named "sea".
    ResourceBundle* Packed() {
        const int status = Pack();
        EXPECT_EQ(status, 0) << err.str();
        return ResourceBundle::Open(engine, (dir.Path() / "out/sea").string(), "sea");
    }
    std::vector<std::string> ErrorLines() const { return test::PackErrorLines(err.str()); }

    std::ostringstream err;
};

TEST_F(PackModel, GltfQuadBecomesMeshMaterialTemplateAndClip) {
    WriteFishGltf(dir);
    ResourceBundle* bundle = Packed();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(err.str().find("warning"), std::string::npos) << "the buffer file is the model's, not skipped content";

    // Mirrored in x into the engine's left-handed space, winding turned so the quad still faces the same way.
    auto* mesh = bundle->LoadAsset<Mesh>("Fish/Quad");
    ASSERT_NE(mesh, nullptr);
    // The corner (1, 0, 0) becomes (-1, 0, 0). A mirror alone would turn the faces around, so two
    // indices of each triangle are swapped: (0, 1, 2) becomes (0, 2, 1) and (0, 2, 3) becomes (0,
    // 3, 2). Normals along z are unchanged.
    EXPECT_EQ(mesh->Vertices(), (std::vector<glm::vec3>{{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(mesh->Triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(mesh->Normals(), (std::vector<glm::vec3>(4, {0, 0, 1})));
    // glTF counts v down from the image's top, the mesh form up from its bottom.
    EXPECT_EQ(mesh->Uv(), (std::vector<glm::vec2>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    // The file has neither a second uv set nor joints, and these arrays stay empty instead of
    // being filled with defaults.
    EXPECT_TRUE(mesh->Uv2().empty());
    EXPECT_TRUE(mesh->BoneWeights().empty());

    auto* material = bundle->LoadAsset<Material>("Fish/Scales");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetColor("_Color"), glm::vec4(1, 0.5f, 0.25f, 1));

    auto* tpl = bundle->LoadAsset<ObjectTemplate>("Fish");
    ASSERT_NE(tpl, nullptr);
    SceneObject* fish = tpl->Instantiate();
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->Name(), "Fish");
    // The scene's one root node "Body" is the template's root, named after the model.
    EXPECT_EQ(fish->GetTransform().LocalPosition(), glm::vec3(-1, 2, 3));
    ASSERT_EQ(fish->ChildCount(), 1u);
    SceneObject* tail = fish->Find("Tail");
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(tail->GetComponent<MeshFilter>(), nullptr);
    // Compares pointers: the template must refer to the same mesh object that LoadAsset returned,
    // not to an equal copy.
    EXPECT_EQ(tail->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    auto* renderer = tail->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->SharedMaterials().size(), 1u);
    EXPECT_EQ(renderer->SharedMaterials()[0], material);

    auto* clip = bundle->LoadAsset<AnimationClip>("Fish/Swim");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 1);
    struct Want {
        AnimProperty property;
        float at0, at1;
    };
    // The tail moves to -2 in x and turns -90 degrees about z (the mirror flips both), not +270.
    const Want wants[] = {{AnimProperty::PositionX, 0, -2},
                          {AnimProperty::PositionY, 0, 0},
                          {AnimProperty::RotationZ, 0, -90},
                          {AnimProperty::RotationX, 0, 0}};
    for (const Want& w : wants) {
        // Each component of a position or rotation has a curve of its own, so a binding is looked
        // up by its property. The clip moves a single node, which makes the property enough to
        // find it.
        auto b = std::find_if(clip->Bindings().begin(), clip->Bindings().end(),
                              [&](const ClipBinding& cb) { return cb.property == w.property; });
        ASSERT_NE(b, clip->Bindings().end()) << AnimPropertyName(w.property);
        // Paths start below the template's root, so the root's own name is not part of them.
        EXPECT_EQ(b->path, "Tail");
        EXPECT_NEAR(b->curve.Evaluate(0), w.at0, 1e-3) << AnimPropertyName(w.property);
        EXPECT_NEAR(b->curve.Evaluate(1), w.at1, 1e-3) << AnimPropertyName(w.property);
        // Halfway, x must be -1 and the turn about z -45 degrees.
        EXPECT_NEAR(b->curve.Evaluate(0.5f), (w.at0 + w.at1) / 2, 1e-3) << "linear between the keys";
    }
}

TEST_F(PackModel, SkinnedGltfKeepsItsWeightsBindPosesAndBones) {
    WriteRobotGltf(dir);
    ResourceBundle* bundle = Packed();
    ASSERT_NE(bundle, nullptr);
    auto* mesh = bundle->LoadAsset<Mesh>("Robot/Tri");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), 3);
    ASSERT_EQ(mesh->BindPoses().size(), 2u);
    ASSERT_EQ(mesh->BoneWeights().size(), 3u);
    EXPECT_EQ(mesh->Data().Problem(), "");
    // The weights of a vertex must add up to 1, also for the one shared by two bones, or blending
    // would pull it towards the origin or push it away.
    for (int v = 0; v < 3; ++v) {
        const glm::vec4 w = mesh->BoneWeights()[size_t(v)];
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1, 1e-5) << "vertex " << v;
    }

    auto* tpl = bundle->LoadAsset<ObjectTemplate>("Robot");
    ASSERT_NE(tpl, nullptr);
    SceneObject* robot = tpl->Instantiate();
    ASSERT_NE(robot, nullptr);
    SceneObject* skin = robot->Find("Skin");
    ASSERT_NE(skin, nullptr);
    auto* renderer = skin->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->SharedMesh(), mesh);
    const std::vector<Transform*> bones = renderer->Bones();
    ASSERT_EQ(bones.size(), 2u);
    ASSERT_NE(bones[0], nullptr);
    ASSERT_NE(bones[1], nullptr);
    // Bones, bind poses and the mirrored vertices agree: at rest the skin is the mesh as it was made.
    const std::vector<glm::vec3> rest{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    // At rest each bone's transform cancels its bind pose. This holds only if both are mirrored
    // like the vertices: B now stands at (-1, 0, 0), and its bind pose has to undo exactly that.
    const MeshData* skinned = renderer->Skin();
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(skinned->vertices.size(), 3u);
    for (size_t v = 0; v < 3; ++v)
        EXPECT_LT(glm::length(skinned->vertices[v] - rest[v]), 1e-4) << "vertex " << v << " at rest";

    // B rises from (-1, 0, 0) by 2. Vertex 0 follows A and stays, vertex 1 follows B to (-1, 2,
    // 0), and vertex 2 lands midway between (0, 1, 0) and (0, 3, 0), at (0, 2, 0).
    robot->Find("B")->GetTransform().SetPosition({-1, 2, 0});
    // Skin is called again after the move, as the positions checked next have to come from the new
    // pose.
    skinned = renderer->Skin();
    const std::vector<glm::vec3> moved{{0, 0, 0}, {-1, 2, 0}, {0, 2, 0}};
    for (size_t v = 0; v < 3; ++v)
        EXPECT_LT(glm::length(skinned->vertices[v] - moved[v]), 1e-4) << "vertex " << v << " after B rose by 2";
}

TEST_F(PackModel, AMeshOfTwoPrimitivesIsTwoMeshesOnChildrenOfItsNode) {
    GltfBuilder g;
    const int first = g.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int second = g.Floats({0, 0, 1, 1, 0, 1, 0, 1, 1}, "VEC3", 3);
    // Two materials with one name would claim the same asset name, so the second has to be renamed
    // to "Red_1".
    g.doc["materials"] = Json::array({{{"name", "Red"}}, {{"name", "Red"}}});
    g.doc["meshes"] =
        Json::array({{{"name", "Body"},
                      {"primitives", Json::array({{{"attributes", {{"POSITION", first}}}, {"material", 0}},
                                                  {{"attributes", {{"POSITION", second}}}, {"material", 1}}})}}});
    g.doc["nodes"] = Json::array({{{"name", "Fish"}, {"mesh", 0}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    g.Write(dir, "content/Sea", "Fish");
    ResourceBundle* bundle = Packed();
    ASSERT_NE(bundle, nullptr);
    SceneObject* fish = bundle->LoadAsset<ObjectTemplate>("Fish")->Instantiate();
    ASSERT_EQ(fish->ChildCount(), 2u);
    // Primitives are named after their mesh and number; the second material of a name gets its index.
    const std::pair<const char*, const char*> parts[] = {{"Body-0", "Red"}, {"Body-1", "Red_1"}};
    for (size_t i = 0; i < 2; ++i) {
        SceneObject* part = fish->Child(i);
        EXPECT_EQ(part->Name(), parts[i].first);
        auto* mesh = bundle->LoadAsset<Mesh>(std::string("Fish/") + parts[i].first);
        ASSERT_NE(mesh, nullptr) << parts[i].first;
        EXPECT_EQ(part->GetComponent<MeshFilter>()->SharedMesh(), mesh);
        // The first primitive lies at z = 0 and the second at z = 1, and the mirror in x leaves z
        // alone, so z tells whether the two were swapped or merged.
        EXPECT_FLOAT_EQ(mesh->Vertices()[0].z, float(i)) << "each primitive's own vertices";
        EXPECT_EQ(part->GetComponent<MeshRenderer>()->SharedMaterial(),
                  bundle->LoadAsset<Material>(std::string("Fish/") + parts[i].second));
    }
}

TEST_F(PackModel, TheSameModelPacksToTheSameBytes) {
    WriteFishGltf(dir);
    WriteRobotGltf(dir);
    ASSERT_EQ(Pack(), 0) << err.str();
    // Read into memory before the second run, which puts its result at the same path.
    const std::optional<std::string> first = ReadWholeFile(dir.Path() / "out/sea");
    ASSERT_EQ(Pack(), 0) << err.str();
    // Without this check, two failed reads would compare as equal and the test would pass with no
    // file at all.
    ASSERT_TRUE(first.has_value());
    // Compared inside EXPECT_TRUE, so that a difference does not print both binary files.
    EXPECT_TRUE(ReadWholeFile(dir.Path() / "out/sea") == first);
}

TEST_F(PackModel, ObjQuadBecomesOneMesh) {
    // Indices in OBJ start at 1 and each corner reads position/uv/normal. Every corner gets a uv
    // equal to its x and y, which the check at the end relies on.
    dir.Write("content/Sea/Plate.obj", "o Plate\n"
                                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                       "vn 0 0 1\n"
                                       "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
    // A template of the content may use the model's mesh like any other.
    dir.Write("content/Sea/Stand.template.json", R"({"name": "Stand", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "Plate/Plate"}}}]})");
    ResourceBundle* bundle = Packed();
    ASSERT_NE(bundle, nullptr);
    auto* tpl = bundle->LoadAsset<ObjectTemplate>("Plate");
    ASSERT_NE(tpl, nullptr);
    SceneObject* plate = tpl->Instantiate();
    ASSERT_NE(plate, nullptr);
    // The one mesh, wherever the file's groups put it in the tree.
    std::vector<MeshFilter*> filters;
    // A std::function, because a lambda held in an auto variable cannot call itself by name.
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (auto* f = o.GetComponent<MeshFilter>()) filters.push_back(f);
        for (size_t i = 0; i < o.ChildCount(); ++i) collect(*o.Child(i));
    };
    collect(*plate);
    ASSERT_EQ(filters.size(), 1u);
    Mesh* mesh = filters[0]->SharedMesh();
    ASSERT_NE(mesh, nullptr);
    // The name is made of the file's name and the object's name, here both "Plate". The stand's
    // template refers to the mesh by this same text.
    EXPECT_EQ(mesh->Name(), "Plate/Plate");
    SceneObject* stand = bundle->LoadAsset<ObjectTemplate>("Stand")->Instantiate();
    EXPECT_EQ(stand->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    // The quad face is cut into two triangles over its four corners.
    ASSERT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->Triangles().size(), 6u);
    EXPECT_EQ(mesh->Data().Problem(), "");
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 v = mesh->Vertices()[size_t(i)];
        // Checked through the position, so the order of the vertices does not matter. The corner
        // (1, 1) is stored with x = -1, and -x gives back its u of 1. OBJ counts v up from the
        // bottom already, so it is not flipped as in glTF.
        EXPECT_EQ(mesh->Uv()[size_t(i)], glm::vec2(-v.x, v.y)) << "uv follows the corner it was given with";
        EXPECT_EQ(mesh->Normals()[size_t(i)], glm::vec3(0, 0, 1));
    }
}

// An FBX file is too long to write inline: the test makes one from a one-triangle OBJ with the library's own
// exporter (its text form: its binary form does not read back in this version), then packs it like any model.
TEST_F(PackModel, FbxTriangleBecomesATemplateWithItsMesh) {
    const std::string obj = "o Plate\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    Assimp::Importer importer;
    // Data in memory has no file extension, so the last argument names the format. The importer
    // owns the scene and has to live until the export is done.
    const aiScene* scene = importer.ReadFileFromMemory(obj.data(), obj.size(), 0, "obj");
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    // The folder is made here because the exporter writes the file itself, without the help of
    // dir.Write.
    std::filesystem::create_directories(dir.Path() / "content/Sea");
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene, "fbxa", (dir.Path() / "content/Sea/Plate.fbx").string()), AI_SUCCESS)
        << exporter.GetErrorString();

    ResourceBundle* bundle = Packed();
    ASSERT_NE(bundle, nullptr);
    SceneObject* plate = bundle->LoadAsset<ObjectTemplate>("Plate")->Instantiate();
    ASSERT_NE(plate, nullptr);
    SceneObject* part = plate->Find("Plate");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetComponent<MeshFilter>(), nullptr);
    const Mesh* mesh = part->GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->VertexCount(), 3);
    EXPECT_EQ(mesh->Triangles().size(), 3u);
    std::vector<glm::vec3> world;
    // Compared after the node's transform, since the file may keep part of the placement or scale
    // in the node and not in the vertices. The search below accepts the corners in any order.
    for (const glm::vec3& v : mesh->Vertices()) world.push_back(part->GetTransform().TransformPoint(v));
    for (const glm::vec3& want : {glm::vec3(0, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)})
        EXPECT_TRUE(std::any_of(world.begin(), world.end(), [&](glm::vec3 v) { return glm::length(v - want) < 1e-4; }))
            << "a corner at " << want.x << ", " << want.y << ", " << want.z;
}

TEST_F(PackModel, BadModelsAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        const char* file;
        std::string content;
        const char* says;
    };
    // The last case has one vertex, but its face asks for vertices 2 and 3 as well.
    const Case cases[] = {
        {"not JSON", "Fish.gltf", "{not json", "Fish.gltf'"},
        {"a buffer outside the model's folder", "Fish.gltf", OutsideBufferGltf(), "lies outside the model's folder"},
        {"an OBJ face on a vertex it does not have", "Plate.obj", "v 0 0 0\nf 1 2 3\n", "Plate.obj'"},
    };
    // The file exists with exactly the declared 36 bytes, so the refusal must come from where it
    // lies and not from a missing or short buffer. It is outside "content" and so outlives the
    // clearing in the loop.
    dir.Write("secret.bin", std::string(36, '\0'));
    for (const Case& c : cases) {
        // Removes the previous case's model, which would otherwise be packed again and could cause
        // the error in place of the new one.
        std::filesystem::remove_all(dir.Path() / "content");
        dir.Write(std::string("content/Sea/") + c.file, c.content);
        EXPECT_EQ(Pack(), 1) << c.what;
        const std::vector<std::string> lines = ErrorLines();
        // A bad model must give one line and no more, so further messages about the same file fail
        // here too. The full text is printed, as the count alone would not tell what was said.
        ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << err.str();
        EXPECT_NE(lines[0].find("Model '"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << c.what << ": " << lines[0];
    }
}

} // namespace
