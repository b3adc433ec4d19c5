#include "engine/ui/MeshGraphic.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace lumbera {

namespace {

template <int N> bool Finite(const glm::vec<N, float>& v) {
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Whole triangles over the vertices there are, with finite numbers only, so the drawing never gets what it
// would refuse or could not place (a NaN corner lands nowhere and its colour converts to nothing).
bool Valid(const UiMesh& mesh, std::string& why) {
    if (mesh.indices.size() % 3 != 0) {
        why = std::to_string(mesh.indices.size()) + " indices, not three per triangle";
        return false;
    }
    for (uint32_t i : mesh.indices)
        if (i >= mesh.vertices.size()) {
            why = "index " + std::to_string(i) + " past its " + std::to_string(mesh.vertices.size()) + " vertices";
            return false;
        }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const UiVertex& v = mesh.vertices[i];
        const char* part = !Finite(v.position) ? "position"
                           : !Finite(v.color)  ? "colour"
                           : !Finite(v.uv)     ? "uv"
                                               : nullptr;
        if (part) {
            why = "vertex " + std::to_string(i) + " has a " + part + " that is not a finite number";
            return false;
        }
    }
    return true;
}

} // namespace

void MeshGraphic::UpdateGeometry() {
    const auto* rect = Cast<RectTransform>(&GetSceneObject().GetTransform());
    const Rect now = rect ? rect->GetRect() : Rect{};
    if (!dirty_ && now == filledFor_) return;
    dirty_ = false;
    filledFor_ = now;
    ++rebuilds_;
    mesh_.Clear();
    std::string why;
    if (PopulateMesh(mesh_, now, why) && Valid(mesh_, why)) return;
    mesh_.Clear();
    GetEngine().GetLog().Error(std::string(Type().name) + " on '" + GetSceneObject().Name() + "' cannot draw: " + why);
}

} // namespace lumbera
