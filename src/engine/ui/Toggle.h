#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace lumbera {

// An on/off switch; its value-changed event gets the new state on every change.
class Toggle : public Selectable {
    LUMBERA_TYPE(Toggle, Selectable)
public:
    using Selectable::Selectable;

    bool IsOn() const { return isOn_; }
    // Runs the value-changed event when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    UiEvent<bool>& OnValueChanged() { return onValueChanged_; }

private:
    bool isOn_ = true;
    UiEvent<bool> onValueChanged_;
};

} // namespace lumbera
