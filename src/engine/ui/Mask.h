#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

// A mask shaped by its object's graphic; drawn and hit as the rectangle of that graphic. Its graphic shows
// only when showMaskGraphic is on (it still takes pointer hits either way).
class Mask : public Component {
    LUMBERA_TYPE(Mask, Component)
public:
    using Component::Component;
    bool ShowMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool on) { showMaskGraphic_ = on; }
    bool Steps() const override { return false; }

private:
    bool showMaskGraphic_ = true;
};

} // namespace lumbera
