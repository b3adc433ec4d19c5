#include "ui/ShellUiComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "ui/SivSafeAreaView.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICompatibility.h"

namespace lumbera {

namespace {

void RegisterScreenAdaptationComponents(ComponentRegistry& registry) {
    UIBackGroundSet::Register(registry);
    SivSafeAreaView::Register(registry);
    UICompatibility::Register(registry);
}

} // namespace

void RegisterShellUiComponents(ComponentRegistry& registry) { RegisterScreenAdaptationComponents(registry); }

} // namespace lumbera
