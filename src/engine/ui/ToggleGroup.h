#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace lumbera {

class Toggle;

// Keeps at most one of its toggles on; with allowSwitchOff false, also at least one once one is on (a click on
// the one that is on does not turn it off).
class ToggleGroup : public Component {
    LUMBERA_TYPE(ToggleGroup, Component)
public:
    using Component::Component;

    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    // The active toggles of the group that are on.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff(bool notify = true);
    // Turns every other toggle of the group off (each reporting its change).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(const Toggle& toggle);
    // The live toggles of the group, in the order they joined.
    std::vector<Toggle*> Toggles() const;
    bool Steps() const override { return false; }

private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace lumbera
