/*
 * Switches its own object on or off from a toggle's value, with an option to reverse the sense.
 */
#include "ui/ToggleSetActive.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

// With InvertValue set, true hides the object and false shows it.
void ToggleSetActive::OnToggleChange(bool isOn) { GetSceneObject().SetActive(isOn != InvertValue); }

void ToggleSetActive::Register(ComponentRegistry& registry) {
    using T = ToggleSetActive;
    registry.Register<T>(Fields<T>().Field<&T::InvertValue>("InvertValue"),
                         Methods<T>().Method<&T::OnToggleChange>("OnToggleChange"));
}

} // namespace lumbera
