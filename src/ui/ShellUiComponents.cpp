#include "ui/ShellUiComponents.h"

#include "engine/assets/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "ui/SivSafeAreaView.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICompatibility.h"
#include "ui/UIMonoBehaviour.h"

namespace lumbera {

namespace {

void RegisterScreenAdaptationComponents(ComponentRegistry& registry) {
    UIBackGroundSet::Register(registry);
    SivSafeAreaView::Register(registry);
    UICompatibility::Register(registry);
}

void RegisterWindowComponents(ComponentRegistry& registry) {
    using UI = UIMonoBehaviour;
    registry.Register<UI>(Fields<UI>()
                              .Property<&UI::GetUIType, &UI::SetUIType>("UIType")
                              .Field<&UI::LuaName>("LuaName")
                              .ReferenceList<&UI::CacheSprites>("CacheSprites"));
}

} // namespace

void RegisterShellUiComponents(ComponentRegistry& registry) {
    RegisterScreenAdaptationComponents(registry);
    RegisterWindowComponents(registry);
}

} // namespace lumbera
