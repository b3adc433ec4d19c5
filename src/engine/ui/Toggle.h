#pragma once

#include "engine/scene/FieldValue.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"

#include <vector>

namespace lumbera {

// An on/off switch, flipped by a click; its value-changed event gets the new state on every change (first
// the calls its template connected, then the listeners added at run time). In a group, turning one on turns
// the others off, and the last one on stays on unless the group allows switching off.
class Toggle : public Selectable, public IPointerClickHandler {
    LUMBERA_TYPE(Toggle, Selectable)
public:
    using Selectable::Selectable;

    bool IsOn() const { return isOn_; }
    // Runs the value-changed event when the state changes.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    UiEvent<bool>& OnValueChanged() { return onValueChanged_; }
    const std::vector<PersistentCall>& OnValueChangedCalls() const { return onValueChangedCalls_; }
    void SetOnValueChangedCalls(std::vector<PersistentCall> calls) { onValueChangedCalls_ = std::move(calls); }

    ToggleGroup* Group() const { return group_.Get(); }
    // Leaves the old group and joins the new one (null: none); a toggle that is on turns the others of its new
    // group off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& event) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend void RegisterSelectableComponents(ComponentRegistry& registry);
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    // Sets the state and reports it, with no regard to the group.
    void Apply(bool on, bool notify);

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    UiEvent<bool> onValueChanged_;
    std::vector<PersistentCall> onValueChangedCalls_;
};

} // namespace lumbera
