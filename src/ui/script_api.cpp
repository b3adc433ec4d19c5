/*
 * Publishes the UI components and managers to Lua, one Register function per area, all reached
 * from RegisterUiScriptApi. Members that suit scripts as they are get bound directly. Free
 * functions and small templates cover the others: they choose an overload, supply default
 * arguments, unwrap a Ref or turn a script handler into a C++ callback. The wrappers keep no state
 * and work on the engine or object passed to them. The quoted names are what scripts see, so they
 * have to stay the same when a C++ member is renamed.
 */
#include "ui/script_api.h"

#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "script/binding/ClassFields.h"
#include "script/binding/WidgetEvent.h"
#include "ui/BgTextrue.h"
#include "ui/EventTriggerListener.h"
#include "ui/FloatLineManager.h"
#include "ui/FloatLinePoint.h"
#include "ui/ImageAnim.h"
#include "ui/NetTouchScreenKeyboard.h"
#include "ui/PageView.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/SivSafeAreaView.h"
#include "ui/SortOrderSet.h"
#include "ui/ToggleSetActive.h"
#include "ui/UButton.h"
#include "ui/UIBackGroundSet.h"
#include "ui/UICompatibility.h"
#include "ui/UIDragonBonesSet.h"
#include "ui/UIFollowWorldTransform.h"
#include "ui/UIGroup.h"
#include "ui/UIToggleSwitchSp.h"

#include "engine/assets/Sprite.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "script/binding/Binding.h"
#include "ui/UIMessageBox.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/UINetLoading.h"
#include "ui/UISimpleMsg.h"
#include "ui/UIWorldBannerMsg.h"
#include "ui/WindowMgrHandle.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace lumbera {

namespace {

using script::Class;

// ScreenRatioInfo's values are static fields for scripts: each reads and writes the engine's record.
struct ScreenRatioInfoApi {};

// The member pointer is a template argument, so each field gets a getter function of its own. The
// plain auto return type makes the result a copy.
template <auto Member> auto GetInfo(Engine& e) { return ScreenRatioInfo::Of(e).*Member; }
// The parameter type is taken from the member with its reference and const removed: a float field
// gives a setter that takes a float.
template <auto Member> void SetInfo(Engine& e, std::remove_cvref_t<decltype(ScreenRatioInfo{}.*Member)> v) {
    ScreenRatioInfo::Of(e).*Member = v;
}
void SetScreenRatio(Engine& e) { ScreenRatioInfo::Of(e).Set(e); }
void GetRectOffset(Engine& e, float screenPxOffset, glm::vec2& offsetMin, glm::vec2& offsetMax) {
    ScreenRatioInfo::Of(e).GetRectOffset(screenPxOffset, offsetMin, offsetMax);
}

// Builds getter and setter from the same member pointer, so that a script name cannot read one
// field and write another.
template <auto Member> void InfoField(Class<ScreenRatioInfoApi>& cls, const char* name) {
    cls.StaticProperty<&GetInfo<Member>, &SetInfo<Member>>(name);
}

void RegisterScreenAdaptation(lua_State* L) {
    using I = ScreenRatioInfo;
    // The class is bound through an empty tag type. Objects made with New hold no values; the
    // fields are static and lead to the record of the engine.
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
    Class<BgTextrue>(L, "BgTextrue")
        .Field<&BgTextrue::width>("width")
        .Field<&BgTextrue::height>("height")
        .Method<&BgTextrue::getBgTexture>("getBgTexture")
        .Method<&BgTextrue::setBgTexture>("setBgTexture");
}

// A WindowMgr member as a function of the script's handle.
template <auto M, class F = decltype(M)> struct Via;
// Matching on the member pointer's type yields its return and argument types, from which Call is
// built with the handle in front. For WindowMgr::Close this gives void Call(WindowMgrHandle&,
// int64_t).
template <auto M, class R, class... A> struct Via<M, R (WindowMgr::*)(A...)> {
    // Forwarding by the declared type moves arguments taken by value and passes references on as
    // references, so a const std::string& is not copied here.
    static R Call(WindowMgrHandle& self, A... a) { return (self.Get().*M)(std::forward<A>(a)...); }
};
// A const member function has a different pointer type and needs its own match; GetUIByGUID,
// GetUIByName and GetUIByPath come this way.
template <auto M, class R, class... A> struct Via<M, R (WindowMgr::*)(A...) const> {
    static R Call(WindowMgrHandle& self, A... a) { return (self.Get().*M)(std::forward<A>(a)...); }
};
// The address of Call as a constant, which lets it be a template argument of Method below.
template <auto M> inline constexpr auto kVia = &Via<M>::Call;

// A field of the manager as a property of the handle.
template <auto P> struct FieldVia;
// Takes the field's type V and the pointer P apart in the same way. Get returns a copy, so a
// script changes the field only by assigning the property, which goes through Set.
template <class V, V WindowMgr::*P> struct FieldVia<P> {
    static V Get(WindowMgrHandle& self) { return self.Get().*P; }
    static void Set(WindowMgrHandle& self, V v) { self.Get().*P = std::move(v); }
};

// Each read of WindowMgr.Instance makes a new handle to the engine's one manager.
WindowMgrHandle InstanceOf(Engine& engine) { return WindowMgrHandle(WindowMgr::Instance(engine)); }
// Makes a separate manager with its own window list and a GUID counter that starts at 0, so it
// does not know the windows opened through Instance. The handle receives it as a shared_ptr.
WindowMgrHandle NewManager(Engine& engine) { return WindowMgrHandle(std::make_shared<WindowMgr>(engine)); }
// Lua compares userdata by identity unless __eq is given. As each read of Instance creates a
// handle, two of them for one manager would otherwise be unequal.
bool SameManager(const WindowMgrHandle& a, const WindowMgrHandle& b) { return a == b; }

void RegisterWindowMgr(lua_State* L) {
    using H = WindowMgrHandle;
    // The methods and fields go through the handle, not through a WindowMgr pointer. Instance has
    // only a getter, so scripts cannot replace the manager.
    Class<H>(L, "WindowMgr")
        .StaticProperty<&InstanceOf>("Instance")
        .Static<&NewManager>("New")
        .Method<kVia<&WindowMgr::SetScreenRatio>>("SetScreenRatio")
        .Method<kVia<&WindowMgr::GetNextGUID>>("GetNextGUID")
        .Method<kVia<&WindowMgr::CreateUIByName>>("CreateUIByName")
        .Method<kVia<&WindowMgr::CreateUIByPath>>("CreateUIByPath")
        .Method<kVia<&WindowMgr::GetUIByGUID>>("GetUIByGUID")
        .Method<kVia<&WindowMgr::GetUIByName>>("GetUIByName")
        .Method<kVia<&WindowMgr::GetUIByPath>>("GetUIByPath")
        .Method<kVia<&WindowMgr::Close>>("Close")
        .Method<kVia<&WindowMgr::CloseAll>>("CloseAll")
        .Method<kVia<&WindowMgr::InstantiateUIObj>>("InstantiateUIObj")
        .Method<kVia<&WindowMgr::SetUIParent>>("SetUIParent")
        .Property<&FieldVia<&WindowMgr::UICamera>::Get, &FieldVia<&WindowMgr::UICamera>::Set>("UICamera")
        .Property<&FieldVia<&WindowMgr::CanvasTrans>::Get, &FieldVia<&WindowMgr::CanvasTrans>::Set>("CanvasTrans")
        .Property<&FieldVia<&WindowMgr::Canvas>::Get, &FieldVia<&WindowMgr::Canvas>::Set>("Canvas")
        .Property<&FieldVia<&WindowMgr::UIMain>::Get, &FieldVia<&WindowMgr::UIMain>::Set>("UIMain")
        .Meta<&SameManager>("__eq");
}

// Window component members whose script form differs from the C++ one.
void AddClickCall(UIMonoBehaviour& ui, Ref<SceneObject> btnGo, script::ScriptFunction func, script::ScriptTable self) {
    ui.AddClickCall_L(btnGo.Get(), std::move(func), std::move(self));
}
void RemoveClickCall(UIMonoBehaviour& ui, Ref<SceneObject> btnGo, script::ScriptFunction func) {
    ui.RemoveClickCall_L(btnGo.Get(), func);
}
void RemoveClickCallAll(UIMonoBehaviour& ui, Ref<SceneObject> btnGo) { ui.RemoveClickCallAll_L(btnGo.Get()); }

void RegisterUIMonoBehaviour(lua_State* L) {
    using UI = UIMonoBehaviour;
    // The click functions keep the names ending in _L for scripts, although the wrappers above
    // stand behind them. UIType is a property because it is read and written through accessor
    // functions, unlike the plain fields after it.
    Class<UI>(L, "UIMonoBehaviour")
        .Method<&UI::GetCacheSpriteByName>("GetCacheSpriteByName")
        .Method<&UI::GetCacheSpriteByIndex>("GetCacheSpriteByIndex")
        .Method<&AddClickCall>("AddClickCall_L")
        .Method<&RemoveClickCall>("RemoveClickCall_L")
        .Method<&RemoveClickCallAll>("RemoveClickCallAll_L")
        .Method<&UI::ClearClickCall_L>("ClearClickCall_L")
        .Method<&UI::DoClose>("DoClose")
        .Property<&UI::GetUIType, &UI::SetUIType>("UIType")
        .Field<&UI::LuaName>("LuaName")
        .Field<&UI::CacheSprites>("CacheSprites")
        .Field<&UI::UITable>("UITable")
        .Field<&UI::GUID>("GUID")
        .Field<&UI::UIPath>("UIPath")
        .Field<&UI::CallOnClose>("CallOnClose");
}

// Message box callbacks: handler values (or plain functions) from scripts, kept as C++ callables.
using ClickHandler = script::Handler<void()>;
using ToggleHandler = script::Handler<void(bool)>;

// An empty handler has to become an empty callback. Wrapped in a lambda it would count as set, and
// the message box could not tell that no callback was given.
UIMessageBox::OnBtnClick Keep(ClickHandler h) {
    if (h.Empty()) return {};
    // The handler moves into the lambda and so lives as long as the callback that the box
    // receives.
    return [h = std::move(h)] { h(); };
}
// The same conversion for the toggle, whose new state is passed on to the script. The parameter
// type picks the right overload of Keep.
UIMessageBox::OnToggleSet Keep(ToggleHandler h) {
    if (h.Empty()) return {};
    return [h = std::move(h)](bool set) { h(set); };
}

// The title for the forms of Show that take none.
constexpr const char* kTitle = UIMessageBox::kDefaultTitle;
// Each form of Show has a function of its own, since a default argument is not part of a
// function's type and the binding has to see the exact parameters. Callbacks left out are passed
// as empty ones.
UIMessageBox* ShowMsg(Engine& e, std::string msg) { return UIMessageBox::Show(e, msg, kTitle, {}, {}, {}); }
UIMessageBox* ShowTitled(Engine& e, std::string msg, std::string title) {
    return UIMessageBox::Show(e, msg, title, {}, {}, {});
}
// Takes two arguments, as ShowTitled does. The kind of the second one decides: Show("a", "b") sets
// a title, Show("a", f) a sure callback.
UIMessageBox* ShowSure(Engine& e, std::string msg, ClickHandler sure) {
    return UIMessageBox::Show(e, msg, kTitle, Keep(std::move(sure)), {}, {});
}
// With three arguments the second again decides: a function here, a text for ShowTitledSure.
UIMessageBox* ShowSureCancel(Engine& e, std::string msg, ClickHandler sure, ClickHandler cancel) {
    return UIMessageBox::Show(e, msg, kTitle, Keep(std::move(sure)), Keep(std::move(cancel)), {});
}
// With four arguments a function in second place leads here, so the last one is the toggle
// callback; a text there leads to ShowTitledSureCancel, where the last one is cancel.
UIMessageBox* ShowSureCancelToggle(Engine& e, std::string msg, ClickHandler sure, ClickHandler cancel,
                                   ToggleHandler toggle) {
    return UIMessageBox::Show(e, msg, kTitle, Keep(std::move(sure)), Keep(std::move(cancel)), Keep(std::move(toggle)));
}
UIMessageBox* ShowTitledSure(Engine& e, std::string msg, std::string title, ClickHandler sure) {
    return UIMessageBox::Show(e, msg, title, Keep(std::move(sure)), {}, {});
}
UIMessageBox* ShowTitledSureCancel(Engine& e, std::string msg, std::string title, ClickHandler sure,
                                   ClickHandler cancel) {
    return UIMessageBox::Show(e, msg, title, Keep(std::move(sure)), Keep(std::move(cancel)), {});
}
// The only form with five arguments, so the count alone selects it.
UIMessageBox* ShowFull(Engine& e, std::string msg, std::string title, ClickHandler sure, ClickHandler cancel,
                       ToggleHandler toggle) {
    return UIMessageBox::Show(e, msg, title, Keep(std::move(sure)), Keep(std::move(cancel)), Keep(std::move(toggle)));
}
// Fills a box that already exists. Unlike Show it has a single form, in which scripts give the
// title and the three callbacks by position.
void Init(UIMessageBox& box, std::string context, std::string title, ClickHandler sure, ClickHandler cancel,
          ToggleHandler toggle) {
    box.Init(context, title, Keep(std::move(sure)), Keep(std::move(cancel)), Keep(std::move(toggle)));
}
UISimpleMsg* ShowToast(Engine& e, std::string msg) { return UISimpleMsg::Show(e, msg); }

void RegisterMessageBox(lua_State* L) {
    // Two handler types, one without arguments for the buttons and one with a bool for the toggle,
    // matching ClickHandler and ToggleHandler above.
    script::HandlerType<void()>(L, "UIMessageBox_OnBtnClick");
    script::HandlerType<void(bool)>(L, "UIMessageBox_OnToggleSet");
    using B = UIMessageBox;
    // By count, then by kind: a text second argument is the title, a function or handler the sure callback.
    Class<B>(L, "UIMessageBox")
        .Static<&ShowMsg, &ShowTitled, &ShowSure, &ShowSureCancel, &ShowSureCancelToggle, &ShowTitledSure,
                &ShowTitledSureCancel, &ShowFull>("Show")
        .Method<&Init>("Init")
        .Method<&B::OnClickSureBtn>("OnClickSureBtn")
        .Method<&B::OnClickCancelBtn>("OnClickCancelBtn")
        .Method<&B::OnToggleValueChange>("OnToggleValueChange")
        .Method<&B::DestroySelf>("DestroySelf")
        .Field<&B::SureButton>("SureButton")
        .Field<&B::CancelButton>("CancelButton")
        .Field<&B::Context>("Context")
        .Field<&B::Title>("Title")
        .Field<&B::Toggle_NotShow>("Toggle_NotShow");
    using S = UISimpleMsg;
    // Show goes through ShowToast, which supplies the engine and takes the text by value. Init is
    // bound directly and can change the text of a toast that is already open.
    Class<S>(L, "UISimpleMsg")
        .Static<&ShowToast>("Show")
        .Method<&S::Init>("Init")
        .Field<&S::TextMsgShow>("TextMsgShow")
        .Field<&S::MainPanel>("MainPanel");
}

// The overlay's forms; a single argument is a time-out when it is a number, the awaited ids otherwise.
using Protos = std::optional<std::vector<int32_t>>;
// One function for each way of calling StartLoading, because a pointer to an overloaded function,
// or to one with default arguments, does not say which form is meant.
void StartLoadingDefault(Engine& e) { UINetLoading::StartLoading(e); }
void StartLoadingTimeout(Engine& e, float timeout) { UINetLoading::StartLoading(e, timeout); }
// The optional keeps "no list" apart from an empty list and is passed on as it came.
void StartLoadingProtos(Engine& e, Protos protos) { UINetLoading::StartLoading(e, std::move(protos)); }
void StartLoadingFull(Engine& e, float timeout, Protos protos) {
    UINetLoading::StartLoading(e, timeout, std::move(protos));
}
void EndLoading(Engine& e) { UINetLoading::EndLoading(e); }
UINetLoading* LoadingNow(Engine& e) { return UINetLoading::LoadingNow(e); }

void RegisterNetLoading(lua_State* L) {
    using N = UINetLoading;
    // m_loadingNow is bound with a getter only, so scripts can read the current overlay but not
    // set it.
    Class<N>(L, "UINetLoading")
        .Static<&StartLoadingDefault, &StartLoadingTimeout, &StartLoadingProtos, &StartLoadingFull>("StartLoading")
        .Static<&EndLoading>("EndLoading")
        .StaticProperty<&LoadingNow>("m_loadingNow")
        .Method<&N::ClearData>("ClearData")
        .Method<&N::_EndLoading>("_EndLoading")
        .Method<&N::DelayShowLoadingAnim>("DelayShowLoadingAnim")
        .Field<&N::m_timeOut>("m_timeOut")
        .Field<&N::m_protoListenTo>("m_protoListenTo")
        .Field<&N::m_loadingAnim>("m_loadingAnim");
}

// The banner's shared state as static members.
using Banner = UIWorldBannerMsg;
void AddBannerMsg(Engine& e, std::string msg) { Banner::AddMsg(e, msg); }
void SetBannerMsgLoop(Engine& e, int32_t nLoop) { Banner::SetBannerMsgLoop(e, nLoop); }
void SetBannerSpeed(Engine& e, float speed, float duration) { Banner::SetBannerSpeed(e, speed, duration); }
// The form without a duration passes 0, which changes nothing because SetBannerSpeed ignores that
// argument.
void SetBannerSpeedOnly(Engine& e, float speed) { Banner::SetBannerSpeed(e, speed, 0); }
void ClearBannerMsg(Engine& e) { Banner::ClearMsg(e); }
void BannerScrolling(Engine& e) { Banner::Scrolling(e); }
// Goes through Banner::Banner and not the stored reference, so scripts see no banner as soon as
// its window is due to be destroyed.
Banner* BannerOf(Engine& e) { return Banner::Banner(e); }
Text* BannerText(Engine& e) { return Banner::Shared(e).m_TxtMsg.Get(); }
// Returns a copy, front message first, so a script that edits the list does not change the queue.
// Before the first banner there is no queue and the result is empty. The message being scrolled is
// not in the list, as ScrollTask has already taken it.
std::optional<std::vector<std::string>> BannerQueue(Engine& e) {
    const auto& queue = Banner::Shared(e).m_MsgQueue;
    if (!queue) return std::nullopt;
    return std::vector<std::string>(queue->begin(), queue->end());
}
int32_t BannerLoop(Engine& e) { return Banner::Shared(e).m_loop; }
bool BannerIsScrolling(Engine& e) { return Banner::Shared(e).isScrolling; }
float BannerSpeed(Engine& e) { return Banner::Shared(e).m_speed; }

void RegisterWorldBanner(lua_State* L) {
    // Assigning m_speed or m_loop runs the same setters as the functions, so m_speed = 0 is
    // refused with a warning and the old speed stays. The banner, its text, the queue and the
    // scrolling flag have no setter: they change only through the calls that keep them in step.
    Class<Banner>(L, "UIWorldBannerMsg")
        .Static<&AddBannerMsg>("AddMsg")
        .Static<&SetBannerMsgLoop>("SetBannerMsgLoop")
        .Static<&SetBannerSpeedOnly, &SetBannerSpeed>("SetBannerSpeed")
        .Static<&ClearBannerMsg>("ClearMsg")
        .Static<&BannerScrolling>("Scrolling")
        .StaticProperty<&BannerOf>("m_BannerMsg")
        .StaticProperty<&BannerText>("m_TxtMsg")
        .StaticProperty<&BannerQueue>("m_MsgQueue")
        .StaticProperty<&BannerLoop, &SetBannerMsgLoop>("m_loop")
        .StaticProperty<&BannerIsScrolling>("isScrolling")
        .StaticProperty<&BannerSpeed, &SetBannerSpeedOnly>("m_speed");
}

void RegisterFloatLine(lua_State* L) {
    using M = FloatLineManager;
    // Kept in a variable because the manager lists its own fields: Members receives an adapter
    // around this class and adds them to it. A new field therefore belongs in Members and not
    // here.
    Class<M> line(L, "FloatLineManager");
    line.StaticProperty<&M::PointDis, &M::SetPointDis>("pointdis");
    M::Members(script::ClassFields<M>(line));
    Class<FloatLinePoint>(L, "FloatLinePoint").Field<&FloatLinePoint::parentObj>("parentObj");
}

// Small behaviours: the members scripts see, and the pointer event data their callbacks get.
void UButtonClick(UButton& b) {
    // The click needs event data on the C++ side; a call from a script supplies none, so a default
    // one stands in.
    PointerEventData none;
    b.OnPointerClick(none);
}
// Get returns a reference and scripts are given a pointer, so the address is taken here and in
// ListenerOf.
UIFollowWorldTransform* FollowerOf(SceneObject& obj) { return &UIFollowWorldTransform::Get(obj); }
EventTriggerListener* ListenerOf(SceneObject& obj) { return &EventTriggerListener::Get(obj); }

// A handler type's name as a template argument.
template <size_t N> struct TypeName {
    char text[N];
    constexpr TypeName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// A callback member as a property; a plain function set to it reads back as the member's own handler type, so
// it combines with values made by that type's constructor.
template <auto M, TypeName Type> struct CallbackField;
// The pointer type gives the owner O and the handler type H, so callers name only the member and
// the type name.
template <class O, class H, H O::*M, TypeName Type> struct CallbackField<M, Type> {
    static H Get(O& o) { return o.*M; }
    // The name goes to the handler as a default type, at the moment of assignment; Get then
    // returns what was stored.
    static void Set(O& o, H h) { o.*M = h.WithDefaultType(Type.text); }
};
// Deduces the class binding C, so one helper serves both the listener and the keyboard. The word
// template is needed because Property is a member template of a type that depends on C.
template <auto M, TypeName Type, class C> void Callback(C& cls, const char* name) {
    using F = CallbackField<M, Type>;
    cls.template Property<&F::Get, &F::Set>(name);
}

void RegisterEventData(lua_State* L) {
    using P = PointerEventData;
    // Lists the pointer data one field at a time, so a field added to PointerEventData stays
    // unknown to scripts until it is named here.
    Class<P>(L, "PointerEventData")
        .Field<&P::pointerId>("pointerId")
        .Field<&P::position>("position")
        .Field<&P::delta>("delta")
        .Field<&P::pressPosition>("pressPosition")
        .Field<&P::scrollDelta>("scrollDelta")
        .Field<&P::clickCount>("clickCount")
        .Field<&P::clickTime>("clickTime")
        .Field<&P::pointerEnter>("pointerEnter")
        .Field<&P::pointerPress>("pointerPress")
        .Field<&P::rawPointerPress>("rawPointerPress")
        .Field<&P::pointerDrag>("pointerDrag")
        .Field<&P::dragging>("dragging")
        .Field<&P::eligibleForClick>("eligibleForClick");
    Class<BaseEventData>(L, "BaseEventData").Field<&BaseEventData::selectedObject>("selectedObject");
}

void RegisterSmallBehaviours(lua_State* L) {
    RegisterEventData(L);
    // OnPointerClick goes through UButtonClick, which spares scripts the event argument.
    Class<UButton>(L, "UButton")
        .Field<&UButton::ClickCD>("ClickCD")
        .Method<&UButtonClick>("OnPointerClick")
        .Method<&UButton::OnSubmit>("OnSubmit");
    Class<UIToggleSwitchSp>(L, "UIToggleSwitchSp")
        .Field<&UIToggleSwitchSp::onDisableSp>("onDisableSp")
        .Method<&UIToggleSwitchSp::switchSp>("switchSp");
    Class<ToggleSetActive>(L, "ToggleSetActive")
        .Field<&ToggleSetActive::InvertValue>("InvertValue")
        .Method<&ToggleSetActive::OnToggleChange>("OnToggleChange");
    using F = UIFollowWorldTransform;
    // Get is static and takes the scene object, so scripts reach the follower from the object
    // without looking up the component first.
    Class<F>(L, "UIFollowWorldTransform")
        .Static<&FollowerOf>("Get")
        .Method<&F::Init>("Init")
        .Field<&F::m_camera>("m_camera")
        .Field<&F::m_ParentRect>("m_ParentRect")
        .Field<&F::m_followTransform>("m_followTransform")
        .Field<&F::m_thisTransform>("m_thisTransform")
        .Field<&F::m_worldOffset>("m_worldOffset")
        .Field<&F::m_uiOffset>("m_uiOffset");
    Class<UIDragonBonesSet>(L, "UIDragonBonesSet")
        .Field<&UIDragonBonesSet::SizeRatio>("SizeRatio")
        .Field<&UIDragonBonesSet::UseRatio>("UseRatio");
    Class<ImageAnim>(L, "ImageAnim")
        .Field<&ImageAnim::sprites>("sprites")
        .Field<&ImageAnim::interval>("interval")
        .Field<&ImageAnim::index>("index");
    Class<SortOrderSet>(L, "SortOrderSet").Field<&SortOrderSet::Order>("Order").Method<&SortOrderSet::Set>("Set");

    // Each callback has a handler type of its own name; values of one type combine with + and -.
    using E = EventTriggerListener;
    // Eight handler types share the pointer data signature and two take the base event data. Each
    // name has to match the text given to Callback below, because that text is the type a plain
    // function takes on when assigned.
    for (const char* name :
         {"EventTriggerListener_onClick", "EventTriggerListener_onDown", "EventTriggerListener_onEnter",
          "EventTriggerListener_onExit", "EventTriggerListener_onUp", "EventTriggerListener_onDrag",
          "EventTriggerListener_onBeginDrag", "EventTriggerListener_onEndDrag"})
        script::HandlerType<void(PointerEventData)>(L, name);
    for (const char* name : {"EventTriggerListener_onSelect", "EventTriggerListener_onUpdateSelect"})
        script::HandlerType<void(BaseEventData)>(L, name);
    Class<E> listener(L, "EventTriggerListener");
    listener.Static<&ListenerOf>("Get");
    // The property name and the type name are separate arguments: scripts assign listener.onClick,
    // and the value reads back as an EventTriggerListener_onClick.
    Callback<&E::onClick, "EventTriggerListener_onClick">(listener, "onClick");
    Callback<&E::onDown, "EventTriggerListener_onDown">(listener, "onDown");
    Callback<&E::onEnter, "EventTriggerListener_onEnter">(listener, "onEnter");
    Callback<&E::onExit, "EventTriggerListener_onExit">(listener, "onExit");
    Callback<&E::onUp, "EventTriggerListener_onUp">(listener, "onUp");
    Callback<&E::onDrag, "EventTriggerListener_onDrag">(listener, "onDrag");
    Callback<&E::onBeginDrag, "EventTriggerListener_onBeginDrag">(listener, "onBeginDrag");
    Callback<&E::onEndDrag, "EventTriggerListener_onEndDrag">(listener, "onEndDrag");
    Callback<&E::onSelect, "EventTriggerListener_onSelect">(listener, "onSelect");
    Callback<&E::onUpdateSelect, "EventTriggerListener_onUpdateSelect">(listener, "onUpdateSelect");

    // The keyboard's result handler takes one text. It is registered under the same name that the
    // results property uses below.
    script::HandlerType<void(std::string)>(L, "NetTouchScreenKeyboard_results");
    using K = NetTouchScreenKeyboard;
    Class<K> keyboard(L, "NetTouchScreenKeyboard");
    keyboard.Method<&K::OnKeyboard>("OnKeyboard")
        .Method<&K::HasKeyboard>("HasKeyboard")
        .Field<&K::txtTitle>("txtTitle")
        .Field<&K::size>("size");
    // Bound as a callback and not as a field, so a plain function assigned to results also takes
    // on the handler type.
    Callback<&K::results, "NetTouchScreenKeyboard_results">(keyboard, "results");
}

// The recycling list: overloads named apart for the binding, and its arrangement as UIGroup.Arrangement.
struct ArrangementApi {};
// Turns an enum value into a getter: the template argument is the result. The engine is unused and
// is there to give the function the same form as the other static getters.
template <UIGroup::Arrangement A> UIGroup::Arrangement ArrangementOf(Engine&) { return A; }
// OnInit is overloaded, so each form gets a name of its own. The argument counts, one and five,
// tell them apart when a script calls OnInit.
void InitCount(UIGroup& g, int32_t itemCount) { g.OnInit(itemCount); }
void InitFull(UIGroup& g, int32_t itemCount, float heightSpace, float widthSpace, UIGroup::Arrangement ment,
              int32_t perLine) {
    g.OnInit(itemCount, heightSpace, widthSpace, ment, perLine);
}
// AddItem without an index, and below it the form with one; again the count of arguments selects.
void AddAtEnd(UIGroup& g) { g.AddItem(); }
void AddAt(UIGroup& g, int32_t dataIndex) { g.AddItem(dataIndex); }
// Returns a copy of the fill callback, so changing it takes an assignment, which SetFill moves
// into the group.
UIGroup::InitializeItem GetFill(UIGroup& g) { return g.onInitializeItem; }
void SetFill(UIGroup& g, UIGroup::InitializeItem fill) { g.onInitializeItem = std::move(fill); }
// Scripts get a plain pointer from the Ref, null when the scroll rectangle is gone. Setting it
// stores a Ref again.
ScrollRect* GetScroll(UIGroup& g) { return g.scrollRect.Get(); }
void SetScroll(UIGroup& g, ScrollRect* s) { g.scrollRect = s; }

void RegisterUIGroup(lua_State* L) {
    // The fill callback's type: it receives an item's scene object and an integer.
    script::HandlerType<void(SceneObject*, int32_t)>(L, "UIGroup_OnInitializeItem");
    using G = UIGroup;
    using A = G::Arrangement;
    // The values are static properties without setters, so scripts cannot change them. The class
    // is kept in a variable because Nest needs it below.
    auto arrangement = Class<ArrangementApi>(L, "UIGroupArrangement")
                           .StaticProperty<&ArrangementOf<A::None>>("None")
                           .StaticProperty<&ArrangementOf<A::Horizontal>>("Horizontal")
                           .StaticProperty<&ArrangementOf<A::Vertical>>("Vertical");
    // The spacings are properties because they have accessor functions on the C++ side. Nest makes
    // the values reachable as UIGroup.Arrangement, for the fourth argument of the long OnInit.
    Class<G>(L, "UIGroup")
        .Method<&InitCount, &InitFull>("OnInit")
        .Method<&G::UpdataInitializeItem>("UpdataInitializeItem")
        .Method<&G::ResetPosition>("ResetPosition")
        .Method<&G::SetNormalizedPosition>("SetNormalizedPosition")
        .Method<&G::SetViewNormalizedPosition>("SetViewNormalizedPosition")
        .Method<&G::AddEndItem>("AddEndItem")
        .Method<&AddAtEnd, &AddAt>("AddItem")
        .Method<&G::DelItem>("DelItem")
        .Method<&G::GetLocalPositionByIndex>("GetLocalPositionByIndex")
        .Property<&GetFill, &SetFill>("onInitializeItem")
        .Property<&GetScroll, &SetScroll>("scrollRect")
        .Property<&G::LeftSpacing, &G::SetLeftSpacing>("LeftSpacing")
        .Property<&G::RightSpacing, &G::SetRightSpacing>("RightSpacing")
        .Property<&G::TopSpacing, &G::SetTopSpacing>("TopSpacing")
        .Property<&G::BottomSpacing, &G::SetBottomSpacing>("BottomSpacing")
        .Nest("Arrangement", arrangement);
}

// The drag handlers take the pointer's event data from scripts too; a page view reads nothing of it.
void BeginDragFromScript(PageView& view) {
    PointerEventData unused;
    view.OnBeginDrag(unused);
}
void EndDragFromScript(PageView& view) {
    PointerEventData unused;
    view.OnEndDrag(unused);
}
// Pairs the event with the view it belongs to. The property has no setter, so scripts work with
// this event and cannot put another in its place.
script::WidgetEvent<int32_t> PageEvent(PageView& view) { return {view, view.FanYe}; }

void RegisterPageView(lua_State* L) {
    // The event carries an int32_t, the same type that PageEvent returns; the two have to change
    // together.
    script::RegisterWidgetEvent<int32_t>(L, "PageView_IntEvent");
    using P = PageView;
    // pageViewIn is a static property with a setter, so it belongs to the class and not to a
    // single view. The drag methods go through wrappers that supply the event data.
    Class<P>(L, "PageView")
        .StaticProperty<&P::Latest, &P::SetLatest>("pageViewIn")
        .Method<&P::resetScroll>("resetScroll")
        .Method<&BeginDragFromScript>("OnBeginDrag")
        .Method<&EndDragFromScript>("OnEndDrag")
        .Method<&P::pageTo>("pageTo")
        .Method<&P::OnLeftButton>("OnLeftButton")
        .Method<&P::OnRightButton>("OnRightButton")
        .Field<&P::speed>("speed")
        .Field<&P::sensitivity>("sensitivity")
        .Property<&PageEvent>("FanYe")
        .Field<&P::LeftButton>("LeftButton")
        .Field<&P::RightButton>("RightButton")
        .Field<&P::curIndex>("curIndex")
        .Field<&P::ChildCount>("ChildCount");
}

} // namespace

// Adds everything to the Lua state it is given, so a second state needs its own call. A new area
// needs its Register function called from here, or scripts will not see it.
void RegisterUiScriptApi(lua_State* L) {
    RegisterScreenAdaptation(L);
    RegisterUIMonoBehaviour(L);
    RegisterWindowMgr(L);
    RegisterMessageBox(L);
    RegisterNetLoading(L);
    RegisterWorldBanner(L);
    RegisterFloatLine(L);
    RegisterSmallBehaviours(L);
    RegisterUIGroup(L);
    RegisterPageView(L);
}

} // namespace lumbera
