#include "ui/script_api.h"

#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/SivSafeAreaView.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICompatibility.h"

namespace lumbera {

namespace {

using script::Class;

// ScreenRatioInfo's values are static fields for scripts: each reads and writes the engine's record.
struct ScreenRatioInfoApi {};

template <auto Member> auto GetInfo(Engine& e) { return ScreenRatioInfo::Of(e).*Member; }
template <auto Member> void SetInfo(Engine& e, std::remove_cvref_t<decltype(ScreenRatioInfo{}.*Member)> v) {
    ScreenRatioInfo::Of(e).*Member = v;
}
void SetScreenRatio(Engine& e) { ScreenRatioInfo::Of(e).Set(e); }
void GetRectOffset(Engine& e, float screenPxOffset, glm::vec2& offsetMin, glm::vec2& offsetMax) {
    ScreenRatioInfo::Of(e).GetRectOffset(screenPxOffset, offsetMin, offsetMax);
}

template <auto Member> void InfoField(Class<ScreenRatioInfoApi>& cls, const char* name) {
    cls.StaticProperty<&GetInfo<Member>, &SetInfo<Member>>(name);
}

void RegisterScreenAdaptation(lua_State* L) {
    using I = ScreenRatioInfo;
    Class<ScreenRatioInfoApi> info(L, "ScreenRatioInfo");
    info.Static<script::Ctor<ScreenRatioInfoApi>>("New").Static<&SetScreenRatio>("Set").Static<&GetRectOffset>(
        "GetRectOffset");
    InfoField<&I::ScreenPxOffset>(info, "ScreenPxOffset");
    InfoField<&I::ScreenWidth>(info, "ScreenWidth");
    InfoField<&I::ScreenHeight>(info, "ScreenHeight");
    InfoField<&I::ScreenRatio>(info, "ScreenRatio");
    InfoField<&I::CanvasMatchWidth>(info, "CanvasMatchWidth");
    InfoField<&I::CanvasRealWidth>(info, "CanvasRealWidth");
    InfoField<&I::CanvasRealHeight>(info, "CanvasRealHeight");
    InfoField<&I::CanvasScaleToScreen>(info, "CanvasScaleToScreen");

    using B = UIBackGroundSet;
    Class<B>(L, "UIBackGroundSet")
        .Field<&B::JustFullScreen>("JustFullScreen")
        .Field<&B::UseImageRatio>("UseImageRatio")
        .Field<&B::UseRatio>("UseRatio");
    Class<SivSafeAreaView>(L, "SivSafeAreaView").Method<&SivSafeAreaView::ApplySafeArea>("ApplySafeArea");
    Class<UICompatibility>(L, "UICompatibility").Method<&UICompatibility::SetCompatibility>("SetCompatibility");
}

} // namespace

void RegisterUiScriptApi(lua_State* L) { RegisterScreenAdaptation(L); }

} // namespace lumbera
