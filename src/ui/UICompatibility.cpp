/*
 * Writes the flag it is given into an engine-wide settings singleton, so components of one engine
 * share a single value and the last call wins.
 */
#include "ui/UICompatibility.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void UICompatibility::SetCompatibility(bool value) {
    GetEngine().Singleton<TouchGestureSettings>().uiCompatibility = value;
}

void UICompatibility::Register(ComponentRegistry& registry) {
    registry.Register<UICompatibility>(Fields<UICompatibility>());
}

} // namespace lumbera
