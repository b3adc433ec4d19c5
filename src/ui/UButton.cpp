/*
 * Puts one shared cool-down check in front of both ways to press the button.
 */
#include "ui/UButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"

namespace lumbera {

bool UButton::Accept() {
    const auto now = float(GetEngine().GetTime().realtimeSinceStartup);
    // With ClickCD 0.5 and a last click at 10.0, 10.4 is refused and 10.5 accepted. As the last
    // click starts at 0, the first half second after start is refused too.
    if (ClickCD > now - m_lastClickTime) return false;
    m_lastClickTime = now;
    return true;
}

void UButton::OnPointerClick(PointerEventData& event) {
    if (Accept()) Button::OnPointerClick(event);
}

void UButton::OnSubmit() {
    if (Accept()) Press();
}

void UButton::Register(ComponentRegistry& registry) {
    registry.Register<UButton>(Fields<UButton>().Field<&UButton::ClickCD>("ClickCD"),
                               Methods<UButton>().Method<&UButton::OnSubmit>("OnSubmit"));
}

} // namespace lumbera
