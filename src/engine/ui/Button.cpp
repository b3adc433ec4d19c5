#include "engine/ui/Button.h"

namespace lumbera {

void Button::Press() {
    if (IsActiveAndEnabled() && Interactable()) onClick_.Invoke();
}

} // namespace lumbera
