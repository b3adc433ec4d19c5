/*
 * Gives an object the opposite active state of a toggle, and registers the reference and the
 * handler under their names.
 */
#include "ui/UIToggleSwitchSp.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Toggle.h"

namespace lumbera {

void UIToggleSwitchSp::switchSp(Toggle* toggle) {
    if (!toggle) return;
    // Without a live object the call does nothing, whatever the toggle's state.
    if (SceneObject* sp = onDisableSp.Get()) sp->SetActive(!toggle->IsOn());
}

void UIToggleSwitchSp::Register(ComponentRegistry& registry) {
    using S = UIToggleSwitchSp;
    registry.Register<S>(Fields<S>().Reference<&S::onDisableSp>("onDisableSp"),
                         Methods<S>().Method<&S::switchSp>("switchSp"));
}

} // namespace lumbera
