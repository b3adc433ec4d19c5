/*
 * Gives a mesh filter its own mesh copy on demand and keeps mesh renderers in the engine's enabled
 * list.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/EnabledList.h"

namespace lumbera {

Mesh* MeshFilter::OwnMesh() {
    Mesh* shared = mesh_.Get();
    // A repeated call finds the copy in place; once another mesh is set, that one is copied and
    // the earlier copy destroyed.
    if (!shared || shared == copy_.Get()) return shared;
    auto* copy = GetEngine().CreateAsset<Mesh>(shared->Name() + " (Instance)", shared->Data());
    if (Mesh* old = copy_.Get()) GetEngine().Destroy(old);
    copy_ = copy;
    mesh_ = copy;
    return copy;
}

void MeshFilter::OnDestroy() {
    if (Mesh* copy = copy_.Get()) GetEngine().Destroy(copy);
}

void MeshRenderer::OnEnable() { EnabledList<MeshRenderer>::Add(*this); }

void MeshRenderer::OnDisable() { EnabledList<MeshRenderer>::Remove(*this); }

std::vector<MeshRenderer*> MeshRenderer::AllEnabled(Engine& engine) { return EnabledList<MeshRenderer>::All(engine); }

bool MeshRenderer::FirstReportOf(const Mesh& mesh) {
    // Just the last reported mesh and version are kept, so two meshes taking turns are reported
    // again.
    if (reportedMesh_ == mesh.Id() && reportedVersion_ == mesh.Version()) return false;
    reportedMesh_ = mesh.Id();
    reportedVersion_ = mesh.Version();
    return true;
}

} // namespace lumbera
