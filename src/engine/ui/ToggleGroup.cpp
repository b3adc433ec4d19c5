/*
 * Keeps the member list behind a group of toggles and switches members off. Toggle drives it: a
 * toggle joins through SetGroup, leaves when disabled or destroyed, and reports here once it is
 * on. Switching off goes through Toggle::Apply, which skips the group's rules and so cannot be
 * refused.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

#include <algorithm>

namespace lumbera {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> live;
    for (const Ref<Toggle>& t : toggles_)
        if (Toggle* toggle = t.Get()) live.push_back(toggle);
    return live;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on = Toggles();
    std::erase_if(on, [](const Toggle* t) { return !t->IsOn() || !t->IsActiveAndEnabled(); });
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* t : Toggles()) t->Apply(false, notify);
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    Ref<Toggle> keep(&toggle);
    // Each change is reported; a listener may destroy toggles, so each is looked up again.
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_))
        if (Toggle* other = t.Get(); other && !(t == keep)) other->Apply(false, notify);
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    Ref<Toggle> r(&toggle);
    if (std::find(toggles_.begin(), toggles_.end(), r) == toggles_.end()) toggles_.push_back(r);
}

void ToggleGroup::UnregisterToggle(const Toggle& toggle) {
    // Dead refs go in the same pass, since Toggles() only skips them.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return t.Id() == toggle.Id() || !t.Alive(); });
}

} // namespace lumbera
