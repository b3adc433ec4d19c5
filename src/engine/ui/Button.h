#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace lumbera {

// Runs its click event when the player clicks it while it is active and interactable.
class Button : public Selectable {
    LUMBERA_TYPE(Button, Selectable)
public:
    using Selectable::Selectable;

    UiEvent<>& OnClick() { return onClick_; }
    // A click as the pointer gives it: nothing when inactive or not interactable.
    void Press();

private:
    UiEvent<> onClick_;
};

} // namespace lumbera
