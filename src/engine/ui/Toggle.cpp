#include "engine/ui/Toggle.h"

namespace lumbera {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged_.Invoke(isOn_);
}

} // namespace lumbera
