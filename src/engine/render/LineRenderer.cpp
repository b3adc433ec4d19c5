/*
 * Keeps a line's points behind bounds checks: single reads and writes both pass through IndexOk,
 * while enabling and disabling move the renderer in and out of the engine's list.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/EnabledList.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace lumbera {

// Growing keeps the earlier points; shrinking from 5 to 3 drops the last two.
void LineRenderer::SetPositionCount(int count) { positions_.resize(size_t(count > 0 ? count : 0), glm::vec3(0.0f)); }

bool LineRenderer::IndexOk(int index, const char* what) const {
    if (index >= 0 && index < PositionCount()) return true;
    // With no points the message reads 0..-1, as every index is then refused.
    GetEngine().GetLog().Error(std::string(what) + " on line renderer of '" + GetSceneObject().Name() + "': index " +
                               std::to_string(index) + " is outside 0.." + std::to_string(PositionCount() - 1));
    return false;
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (IndexOk(index, "SetPosition")) positions_[size_t(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return IndexOk(index, "GetPosition") ? positions_[size_t(index)] : glm::vec3(0.0f);
}

void LineRenderer::OnEnable() { EnabledList<LineRenderer>::Add(*this); }

void LineRenderer::OnDisable() { EnabledList<LineRenderer>::Remove(*this); }

std::vector<LineRenderer*> LineRenderer::AllEnabled(Engine& engine) { return EnabledList<LineRenderer>::All(engine); }

} // namespace lumbera
