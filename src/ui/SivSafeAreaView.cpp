/*
 * Keeps a UI rectangle anchored to the safe area: Awake looks the rectangle up once, and
 * ApplySafeArea, which needs that, reads the screen afresh on each call.
 */
#include "ui/SivSafeAreaView.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Screen.h"

#include <glm/common.hpp>

namespace lumbera {

void SivSafeAreaView::Awake() { target_ = Cast<RectTransform>(&GetTransform()); }

void SivSafeAreaView::ApplySafeArea() {
    RectTransform* target = target_.Get();
    if (!target) return;
    const Screen& screen = GetEngine().Singleton<Screen>();
    const glm::vec2 size{float(screen.Width()), float(screen.Height())};
    const Rect area = screen.SafeArea();
    // On a 1000 x 2000 screen with a safe area from y 100 to 1900, the anchors run from 0.05 to
    // 0.95 in y.
    target->SetAnchorMin(glm::clamp(area.Min() / size, 0.0f, 1.0f));
    target->SetAnchorMax(glm::clamp(area.Max() / size, 0.0f, 1.0f));
}

void SivSafeAreaView::Register(ComponentRegistry& registry) {
    registry.Register<SivSafeAreaView>(Fields<SivSafeAreaView>());
}

} // namespace lumbera
