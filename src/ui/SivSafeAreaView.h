#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"

namespace lumbera {

class ComponentRegistry;

// Anchors a panel to the screen's safe area (the part free of notches and bars), for events wired in
// templates and for scripts.
class SivSafeAreaView : public Component {
    LUMBERA_TYPE(SivSafeAreaView, Component)
public:
    using Component::Component;

    void Awake() override;
    // Anchors target to the engine screen's safe area, as fractions of the screen; an area reaching past the
    // screen is cut to it. Nothing when the object has no UI rectangle.
    void ApplySafeArea();

    static void Register(ComponentRegistry& registry);

private:
    Ref<RectTransform> target_; // the UI rectangle of the own object, taken at creation
};

} // namespace lumbera
