#pragma once

#include "engine/scene/FieldValue.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <vector>

namespace lumbera {

// Runs its click event when the player clicks it while it is active and interactable: first the calls its
// template connected, then the listeners added at run time.
class Button : public Selectable, public IPointerClickHandler {
    LUMBERA_TYPE(Button, Selectable)
public:
    using Selectable::Selectable;

    UiEvent<>& OnClick() { return onClick_; }
    // A click as the pointer gives it: nothing when inactive or not interactable.
    void Press();
    // A derived button may refuse some clicks (a cool-down) before letting this one handle it.
    void OnPointerClick(PointerEventData& event) override;

    const std::vector<PersistentCall>& OnClickCalls() const { return onClickCalls_; }
    void SetOnClickCalls(std::vector<PersistentCall> calls) { onClickCalls_ = std::move(calls); }

private:
    friend void RegisterSelectableComponents(ComponentRegistry& registry);
    UiEvent<> onClick_;
    std::vector<PersistentCall> onClickCalls_;
};

} // namespace lumbera
