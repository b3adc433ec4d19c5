/*
 * Makes the shell's UI components known to a ComponentRegistry, which finds their members by the
 * names given as strings. One public function calls a helper per group of components, and each
 * helper registers its types in one of two ways. Some types carry their own static Register with
 * their member list; for the others the list is written out here with Fields and Methods. The
 * registry passed in is the only state involved.
 */
#include "ui/ShellUiComponents.h"

#include "engine/assets/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/BgTextrue.h"
#include "ui/EventTriggerListener.h"
#include "ui/FloatLineManager.h"
#include "ui/FloatLinePoint.h"
#include "ui/ImageAnim.h"
#include "ui/LoadingSpinner.h"
#include "ui/NetTouchScreenKeyboard.h"
#include "ui/PageView.h"
#include "ui/RadarChart.h"
#include "ui/SivSafeAreaView.h"
#include "ui/SortOrderSet.h"
#include "ui/SubRadarChart.h"
#include "ui/ToggleSetActive.h"
#include "ui/UButton.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICheckUpdate.h"
#include "ui/UICompatibility.h"
#include "ui/UIContentRoll.h"
#include "ui/UIDragonBonesSet.h"
#include "ui/UIFollowWorldTransform.h"
#include "ui/UIGroup.h"
#include "ui/UIMessageBox.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/UINetLoading.h"
#include "ui/UISimpleMsg.h"
#include "ui/UIToggleSwitchSp.h"
#include "ui/UIWorldBannerMsg.h"

namespace lumbera {

namespace {

// These types keep their member lists in their own Register, so a new field is added in the
// component's source and not here.
void RegisterScreenAdaptationComponents(ComponentRegistry& registry) {
    UIBackGroundSet::Register(registry);
    SivSafeAreaView::Register(registry);
    UICompatibility::Register(registry);
    BgTextrue::Register(registry);
}

// Mixes both ways of registering: types without a Register of their own have their members spelled
// out here, so a field added to one of them must also be added to its list below to be reachable
// by name.
void RegisterWindowComponents(ComponentRegistry& registry) {
    using UI = UIMonoBehaviour;
    // UIType is bound through its getter and setter instead of a data member, so setting it by
    // name runs SetUIType.
    registry.Register<UI>(Fields<UI>()
                              .Property<&UI::GetUIType, &UI::SetUIType>("UIType")
                              .Field<&UI::LuaName>("LuaName")
                              .ReferenceList<&UI::CacheSprites>("CacheSprites"));
    using B = UIMessageBox;
    // The strings are the names the registry knows. A C++ member can be renamed freely as long as
    // its string stays, while a changed string breaks the data that uses the old name.
    registry.Register<B>(Fields<B>()
                             .Reference<&B::SureButton>("SureButton")
                             .Reference<&B::CancelButton>("CancelButton")
                             .Reference<&B::Context>("Context")
                             .Reference<&B::Title>("Title")
                             .Reference<&B::Toggle_NotShow>("Toggle_NotShow"),
                         Methods<B>()
                             .Method<&B::OnClickSureBtn>("OnClickSureBtn")
                             .Method<&B::OnClickCancelBtn>("OnClickCancelBtn")
                             .Method<&B::OnToggleValueChange>("OnToggleValueChange")
                             .Method<&B::DestroySelf>("DestroySelf"));
    using S = UISimpleMsg;
    registry.Register<S>(Fields<S>().Reference<&S::TextMsgShow>("TextMsgShow").Reference<&S::MainPanel>("MainPanel"));
    // An empty field list still registers the type; it only offers no fields by name.
    registry.Register<UINetLoading>(Fields<UINetLoading>());
    using U = UICheckUpdate;
    registry.Register<U>(
        Fields<U>().Reference<&U::Text_Info>("Text_Info").Reference<&U::Slider_Progress>("Slider_Progress"));
    LoadingSpinner::Register(registry);
    registry.Register<UIWorldBannerMsg>(Fields<UIWorldBannerMsg>());
    UIGroup::Register(registry);
}

void RegisterFloatLineComponents(ComponentRegistry& registry) {
    using M = FloatLineManager;
    // Members receives the empty field set and returns the one to register, which keeps the list
    // inside FloatLineManager.
    registry.Register<M>(M::Members(Fields<M>()));
    registry.Register<FloatLinePoint>(Fields<FloatLinePoint>().Reference<&FloatLinePoint::parentObj>("parentObj"));
}

void RegisterChartComponents(ComponentRegistry& registry) {
    SubRadarChart::Register(registry);
    RadarChart::Register(registry);
}

void RegisterSmallBehaviourComponents(ComponentRegistry& registry) {
    UButton::Register(registry);
    UIToggleSwitchSp::Register(registry);
    ToggleSetActive::Register(registry);
    UIFollowWorldTransform::Register(registry);
    UIDragonBonesSet::Register(registry);
    ImageAnim::Register(registry);
    SortOrderSet::Register(registry);
    registry.Register<EventTriggerListener>(Fields<EventTriggerListener>());
    NetTouchScreenKeyboard::Register(registry);
}

void RegisterPagingComponents(ComponentRegistry& registry) {
    PageView::Register(registry);
    UIContentRoll::Register(registry);
}

} // namespace

// A component added to the shell belongs in one of these groups, as a helper not called from here
// registers nothing.
void RegisterShellUiComponents(ComponentRegistry& registry) {
    RegisterScreenAdaptationComponents(registry);
    RegisterWindowComponents(registry);
    RegisterChartComponents(registry);
    RegisterFloatLineComponents(registry);
    RegisterSmallBehaviourComponents(registry);
    RegisterPagingComponents(registry);
}

} // namespace lumbera
