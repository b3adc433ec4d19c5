#include "engine/ui/Toggle.h"

#include "engine/scene/PersistentCalls.h"
#include "engine/ui/ToggleGroup.h"

namespace lumbera {

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* group = Group();
    const bool grouped = group && group->IsActiveAndEnabled() && IsActiveAndEnabled();
    // The last one on of a group that does not allow switching off stays on.
    if (grouped && !on && !group->AllowSwitchOff() && group->ActiveToggles().size() <= 1) return;
    Ref<Toggle> self(this);
    Apply(on, notify);
    if (self && grouped && on) group->NotifyToggleOn(*this, notify);
}

void Toggle::Apply(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (!notify) return;
    // A connected call may destroy the toggle; then its run-time listeners are gone with it.
    Ref<Toggle> self(this);
    if (!onValueChangedCalls_.empty()) InvokePersistentCalls(*this, onValueChangedCalls_, on);
    if (self) onValueChanged_.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = Group()) old->UnregisterToggle(*this);
    group_ = group;
    if (!group || !IsActiveAndEnabled()) return;
    group->RegisterToggle(*this);
    if (isOn_ && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = Group()) SetGroup(group);
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = Group()) group->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = Group()) group->UnregisterToggle(*this);
}

} // namespace lumbera
