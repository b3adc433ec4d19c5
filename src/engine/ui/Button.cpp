#include "engine/ui/Button.h"

#include "engine/scene/PersistentCalls.h"

namespace lumbera {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // A connected call may destroy the button; then its run-time listeners are gone with it.
    Ref<Button> self(this);
    if (!onClickCalls_.empty()) InvokePersistentCalls(*this, onClickCalls_, std::monostate{});
    if (self) onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

} // namespace lumbera
