/*
 * Poses a mesh on the CPU by its bones and keeps the renderer listed with its engine while it is
 * enabled. Skin works in one pass: it checks the mesh data, passes an unweighted mesh through
 * untouched, builds one matrix per bind pose, then blends those matrices for each vertex. The
 * result lives in a buffer that the renderer owns and the next call rewrites, so a caller must not
 * keep its contents across calls. Triangles, colours and UVs in that buffer survive between calls
 * and are copied again only when the mesh changes or a fault has cleared them.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/EnabledList.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

// Keeps one entry per bone, so positions still match the mesh's bind poses; a bone that is gone
// gives a null entry.
std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
    std::vector<Transform*> out;
    for (const Ref<Transform>& b : bones_) out.push_back(b.Get());
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    bones_.clear();
    for (Transform* b : bones) bones_.emplace_back(b);
}

void SkinnedMeshRenderer::OnEnable() { EnabledList<SkinnedMeshRenderer>::Add(*this); }

void SkinnedMeshRenderer::OnDisable() { EnabledList<SkinnedMeshRenderer>::Remove(*this); }

std::vector<SkinnedMeshRenderer*> SkinnedMeshRenderer::AllEnabled(Engine& engine) {
    return EnabledList<SkinnedMeshRenderer>::All(engine);
}

const MeshData* SkinnedMeshRenderer::Skin() {
    const Mesh* mesh = mesh_.Get();
    if (!mesh) return nullptr;
    const MeshData& from = mesh->Data();
    skinned_.vertices.clear();
    skinned_.normals.clear();
    const auto fault = [&](const std::string& why) {
        skinned_.triangles.clear(); // draws nothing
        // The triangles were just cleared, so the copy must count as stale, or the next good call
        // would skip refilling them.
        copiedFrom_ = {};
        if (why != reported_)
            GetEngine().GetLog().Warning("Skinned mesh renderer of '" + GetSceneObject().Name() +
                                         "' draws nothing: mesh '" + mesh->Name() + "': " + why);
        reported_ = why;
        return &skinned_;
    };
    if (std::string problem = from.Problem(); !problem.empty()) return fault(problem);
    if (from.boneWeights.empty()) {
        reported_.clear();
        return &from;
    }
    // Extra bones are accepted and ignored, since only the first bindPoses.size() of them are
    // read.
    if (bones_.size() < from.bindPoses.size())
        return fault(std::to_string(bones_.size()) + " bones for " + std::to_string(from.bindPoses.size()) +
                     " bind poses");
    // Bone i takes a vertex from mesh space to its bind-time bone space, then to the world where the bone is
    // now; the world is then seen from this object, which the drawing places again.
    const glm::mat4 toLocal = GetSceneObject().GetTransform().WorldToLocalMatrix();
    moves_.resize(from.bindPoses.size());
    for (size_t i = 0; i < moves_.size(); ++i) {
        const Transform* bone = bones_[i].Get();
        if (!bone) return fault("bone " + std::to_string(i) + " is missing");
        moves_[i] = toLocal * bone->LocalToWorldMatrix() * from.bindPoses[i];
    }
    reported_.clear();
    if (copiedFrom_ != mesh->Id() || copiedVersion_ != mesh->Version()) {
        skinned_.triangles = from.triangles;
        skinned_.colors = from.colors;
        skinned_.uv = from.uv;
        skinned_.uv2 = from.uv2;
        copiedFrom_ = mesh->Id();
        copiedVersion_ = mesh->Version();
    }
    const bool normals = !from.normals.empty();
    for (size_t v = 0; v < from.vertices.size(); ++v) {
        glm::mat4 m(0.0f);
        // The blend is a weighted sum of matrices: weights 0.75 on bone 2 and 0.25 on bone 5 give
        // 0.75 * moves_[2] + 0.25 * moves_[5].
        for (int k = 0; k < 4; ++k) m += from.boneWeights[v][k] * moves_[size_t(from.boneIndices[v][k])];
        skinned_.vertices.push_back(glm::vec3(m * glm::vec4(from.vertices[v], 1.0f)));
        if (normals) {
            // The 0 as fourth component keeps the bones' translation out of a direction.
            const glm::vec3 n = glm::vec3(m * glm::vec4(from.normals[v], 0.0f));
            const float length = glm::length(n);
            // Opposed bones or a zero scale can cancel the normal; the mesh's own one then avoids
            // a division by zero.
            skinned_.normals.push_back(length > 0 ? n / length : from.normals[v]);
        }
    }
    return &skinned_;
}

} // namespace lumbera
