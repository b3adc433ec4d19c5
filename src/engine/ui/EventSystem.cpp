/*
 * Makes itself the pointer input's event system on enabling, and on disabling clears that only if
 * it is still the current one.
 */
#include "engine/ui/EventSystem.h"

#include "engine/scene/Engine.h"
#include "engine/ui/PointerInput.h"

namespace lumbera {

void EventSystem::OnEnable() { PointerInput::Of(GetEngine()).SetEventSystem(this); }

void EventSystem::OnDisable() {
    if (auto* input = GetEngine().FindSingleton<PointerInput>(); input && input->GetEventSystem() == this)
        input->SetEventSystem(nullptr);
}

} // namespace lumbera
