/*
 * Lists the canvas with the UI system on enabling and, if that system is found, removes it on
 * disabling.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace lumbera {

void Canvas::OnEnable() { UiSystem::Of(GetEngine()).AddCanvas(*this); }

void Canvas::OnDisable() {
    if (auto* ui = GetEngine().FindSingleton<UiSystem>()) ui->RemoveCanvas(*this);
}

} // namespace lumbera
