/*
 * Binds the canvas classes, the widgets, the screen size and simulated pointer input for Lua
 * scripts. Most entries tie a script name straight to an engine getter and setter; the helper
 * functions step in where a call needs a lookup or a check first. A widget's event is wrapped with
 * its widget in a WidgetEvent, whose script class has to be registered for its argument types. A
 * pointer call by target goes from the given object to its UI rectangle, then to that rectangle's
 * centre on the screen, and ends as an action handed to the engine's PointerInput.
 */
#include "script/binding/UiApi.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiSystem.h"
#include "script/binding/Binding.h"
#include "script/binding/WidgetEvent.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace ui_api {

void RegisterCanvas(lua_State* L) {
    // The canvas's scaleFactor is bound with a getter alone, so scripts can read it but not set
    // it. The scaleFactor they can set belongs to CanvasScaler and is bound to ConstantScaleFactor
    // in RegisterLayoutAndPointer.
    Class<Canvas>(L, "Canvas")
        .Property<&Canvas::SortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
        .Property<&Canvas::OverrideSorting, &Canvas::SetOverrideSorting>("overrideSorting")
        .Property<&Canvas::ScaleFactor>("scaleFactor");
    Class<CanvasScaler>(L, "CanvasScaler")
        .Property<&CanvasScaler::ReferenceResolution, &CanvasScaler::SetReferenceResolution>("referenceResolution")
        .Property<&CanvasScaler::MatchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight>("matchWidthOrHeight");
    Class<CanvasGroup>(L, "CanvasGroup")
        .Property<&CanvasGroup::Alpha, &CanvasGroup::SetAlpha>("alpha")
        .Property<&CanvasGroup::Interactable, &CanvasGroup::SetInteractable>("interactable")
        .Property<&CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts>("blocksRaycasts");
}

// A text label; `font` reads the font in use (the default one when none is set) and takes nil for the default.
void RegisterText(lua_State* L) {
    // preferredWidth and preferredHeight have no setter: a script reads them, for instance to size
    // a rectangle around the label.
    Class<Text>(L, "Text")
        .Property<&Text::GetText, &Text::SetText>("text")
        .Property<&Text::FontInUse, &Text::SetFont>("font")
        .Property<&Text::FontSize, &Text::SetFontSize>("fontSize")
        .Property<&Text::GetFontStyle, &Text::SetFontStyle>("fontStyle")
        .Property<&Text::Alignment, &Text::SetAlignment>("alignment")
        .Property<&Text::HorizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
        .Property<&Text::VerticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
        .Property<&Text::LineSpacing, &Text::SetLineSpacing>("lineSpacing")
        .Property<&Text::SupportRichText, &Text::SetSupportRichText>("supportRichText")
        .Property<&Text::PreferredWidth>("preferredWidth")
        .Property<&Text::PreferredHeight>("preferredHeight");
}

void RegisterGraphics(lua_State* L) {
    Class<Graphic>(L, "Graphic")
        .Property<&Graphic::Color, &Graphic::SetColor>("color")
        .Property<&Graphic::RaycastTarget, &Graphic::SetRaycastTarget>("raycastTarget");
    // The members for the image's type and fill method, origin and direction are in
    // RegisterLayoutAndPointer; fillAmount is here.
    Class<Image>(L, "Image")
        .Property<&Image::GetSprite, &Image::SetSprite>("sprite")
        .Property<&Image::FillAmount, &Image::SetFillAmount>("fillAmount")
        .Property<&Image::PreserveAspect, &Image::SetPreserveAspect>("preserveAspect")
        .Method<&Image::SetNativeSize>("SetNativeSize");
    Class<RawImage>(L, "RawImage").Property<&RawImage::GetTexture, &RawImage::SetTexture>("texture");
    RegisterText(L);
}

// The event a widget's member function gives, as scripts see it.
template <class> struct EventGetter;
// Takes a getter's type apart to find the widget class and the event's argument types: a getter of
// Toggle that returns UiEvent<bool>& gives Toggle and WidgetEvent<bool>. The general template has
// no body, so a getter of another shape, a const one included, fails to compile.
template <class W, class... A> struct EventGetter<UiEvent<A...>& (W::*)()> {
    using Widget = W;
    using Handle = WidgetEvent<A...>;
};
template <auto Get>
typename EventGetter<decltype(Get)>::Handle EventOf(typename EventGetter<decltype(Get)>::Widget& widget) {
    // Each read builds a new handle on the widget's one event, so a listener added through one
    // read of button.onClick can be removed through the next. The widget goes along as the owner,
    // which lets the handle read as empty once the widget is destroyed.
    return {widget, (widget.*Get)()};
}

void AllTogglesOff(ToggleGroup& group) { group.SetAllTogglesOff(); }

void RegisterSelectables(lua_State* L) {
    // The registration belongs to the argument types, not to the widget: a second widget with a
    // UiEvent<bool> would share ToggleEvent. An event with a new argument list needs a line here,
    // because pushing a value whose class is not registered is a Lua error.
    RegisterWidgetEvent<>(L, "ButtonClickedEvent");
    RegisterWidgetEvent<bool>(L, "ToggleEvent");
    RegisterWidgetEvent<float>(L, "SliderEvent");
    RegisterWidgetEvent<glm::vec2>(L, "ScrollRectEvent");

    // The interactable property and the IsInteractable method read two different members of
    // Selectable, so one cannot stand in for the other.
    Class<Selectable>(L, "Selectable")
        .Property<&Selectable::Interactable, &Selectable::SetInteractable>("interactable")
        .Property<&Selectable::TargetGraphic, &Selectable::SetTargetGraphic>("targetGraphic")
        .Method<&Selectable::IsInteractable>("IsInteractable");
    Class<Button>(L, "Button").Property<&EventOf<&Button::OnClick>>("onClick");
    Class<Toggle>(L, "Toggle")
        .Property<&Toggle::IsOn, &Toggle::SetIsOn>("isOn")
        .Property<&Toggle::Group, &Toggle::SetGroup>("group")
        .Property<&EventOf<&Toggle::OnValueChanged>>("onValueChanged")
        .Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify");
    Class<ToggleGroup>(L, "ToggleGroup")
        .Property<&ToggleGroup::AllowSwitchOff, &ToggleGroup::SetAllowSwitchOff>("allowSwitchOff")
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .Method<&AllTogglesOff>("SetAllTogglesOff");
    // The value property writes through SetValue, while SetValueWithoutNotify is a separate
    // method, so a script chooses between the two with each change.
    Class<Slider>(L, "Slider")
        .Property<&Slider::Value, &Slider::SetValue>("value")
        .Property<&Slider::MinValue, &Slider::SetMinValue>("minValue")
        .Property<&Slider::MaxValue, &Slider::SetMaxValue>("maxValue")
        .Property<&Slider::WholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
        .Property<&Slider::GetDirection, &Slider::SetDirection>("direction")
        .Property<&Slider::NormalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
        .Property<&Slider::FillRect, &Slider::SetFillRect>("fillRect")
        .Property<&Slider::HandleRect, &Slider::SetHandleRect>("handleRect")
        .Property<&EventOf<&Slider::OnValueChanged>>("onValueChanged")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify");
    using SR = ScrollRect;
    // Among these properties contentSize and onValueChanged have no setter: the first can only be
    // read, and listeners are added to the second through the handle it returns.
    Class<SR>(L, "ScrollRect")
        .Property<&SR::Content, &SR::SetContent>("content")
        .Property<&SR::Viewport, &SR::SetViewport>("viewport")
        .Property<&SR::Horizontal, &SR::SetHorizontal>("horizontal")
        .Property<&SR::Vertical, &SR::SetVertical>("vertical")
        .Property<&SR::GetMovementType, &SR::SetMovementType>("movementType")
        .Property<&SR::Elasticity, &SR::SetElasticity>("elasticity")
        .Property<&SR::Inertia, &SR::SetInertia>("inertia")
        .Property<&SR::DecelerationRate, &SR::SetDecelerationRate>("decelerationRate")
        .Property<&SR::ScrollSensitivity, &SR::SetScrollSensitivity>("scrollSensitivity")
        .Property<&SR::Velocity, &SR::SetVelocity>("velocity")
        .Property<&SR::ContentSize>("contentSize")
        .Property<&SR::NormalizedPosition, &SR::SetNormalizedPosition>("normalizedPosition")
        .Property<&SR::HorizontalNormalizedPosition, &SR::SetHorizontalNormalizedPosition>(
            "horizontalNormalizedPosition")
        .Property<&SR::VerticalNormalizedPosition, &SR::SetVerticalNormalizedPosition>("verticalNormalizedPosition")
        .Property<&EventOf<&SR::OnValueChanged>>("onValueChanged")
        .Method<&SR::StopMovement>("StopMovement");
}

// Tag of the table that holds the screen's static members.
struct ScreenApi {};

// The size is asked of the engine's Screen at the call and not stored here, so there is no copy to
// refresh when the screen changes.
int ScreenWidth(Engine& engine) { return engine.Singleton<Screen>().Width(); }
int ScreenHeight(Engine& engine) { return engine.Singleton<Screen>().Height(); }

// The UI rectangle a script names by its scene object or any of its components.
const RectTransform& PointerTarget(const char* what, Ref<Object> given) {
    // The reference reads as null for nil and for a destroyed object alike, hence the wording of
    // the message. The argument what is the script function's name and goes into each error, so a
    // failing click reads "EventSystem.Click: ...".
    Object* o = given.Get();
    if (!o) throw std::invalid_argument(std::string("EventSystem.") + what + ": no object given (nil or destroyed)");
    const SceneObject* object = Cast<SceneObject>(o);
    // A component stands for the scene object it sits on, so a script can pass a button as well as
    // its object. The static_cast runs only after Cast has confirmed the type.
    if (!object) object = Cast<Component>(o) ? &static_cast<Component*>(o)->GetSceneObject() : nullptr;
    if (!object) throw std::invalid_argument(std::string("EventSystem.") + what + ": not a scene object or component");
    // An object outside the UI has a transform that is not a RectTransform; it has no rectangle to
    // aim at and is refused by name.
    const auto* rect = Cast<RectTransform>(&object->GetTransform());
    if (!rect)
        throw std::invalid_argument(std::string("EventSystem.") + what + ": '" + object->Name() +
                                    "' has no UI rectangle");
    // The reference leads into the live object, so callers use it at once and do not keep it.
    return *rect;
}

void PointerClick(Engine& engine, Ref<Object> target) {
    // The centre is worked out now, while the click is handled in a later input pass. If the
    // target moves in between, the click still goes to the old place, and whatever the hit test
    // finds there receives it.
    const glm::vec2 centre = UiSystem::ScreenCentre(PointerTarget("Click", target));
    PointerInput::Of(engine).Click(centre);
}
void PointerDrag(Engine& engine, Ref<Object> target, float dx, float dy, std::optional<double> seconds) {
    // The isfinite test on the seconds is needed besides the sign test, because NaN < 0 is false
    // and NaN would slip through. Seconds left out count as 0 and pass.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(seconds.value_or(0.0)) || seconds.value_or(0.0) < 0)
        throw std::invalid_argument("EventSystem.Drag: the distance must be finite and the seconds finite and not "
                                    "negative");
    const glm::vec2 centre = UiSystem::ScreenCentre(PointerTarget("Drag", target));
    // The pair dx, dy is a distance from the centre, not a point on the screen: from a centre of
    // (100, 50), a drag of 30, 0 heads for (130, 50).
    PointerInput::Of(engine).Drag(centre, {dx, dy}, seconds.value_or(0.0));
}
// One function for each of Down, Move and Up, taking a screen position instead of a target. A
// script builds a gesture of its own by calling them in that order.
template <PointerAction::Kind Kind> void PointerAt(Engine& engine, float x, float y) {
    PointerInput::Of(engine).Push({Kind, {x, y}});
}
void PointerScroll(Engine& engine, float x, float y, float dx, float dy) {
    // The second pair is the scroll amount, which PointerAt leaves out because its actions carry a
    // position alone.
    PointerInput::Of(engine).Push({PointerAction::Kind::Scroll, {x, y}, {dx, dy}});
}

// Canvas settings, masks, the screen and the pointer calls scripts (and tests and tools) drive the UI with.
// The pointer calls are queued and take effect in the next frame's input pass, through the hit test.
void RegisterLayoutAndPointer(lua_State* L) {
    Class<Canvas>(L, "Canvas").Property<&Canvas::RenderModeValue, &Canvas::SetRenderModeValue>("renderMode");
    Class<CanvasScaler>(L, "CanvasScaler")
        .Property<&CanvasScaler::UiScaleModeValue, &CanvasScaler::SetUiScaleModeValue>("uiScaleMode")
        .Property<&CanvasScaler::ScreenMatchModeValue, &CanvasScaler::SetScreenMatchModeValue>("screenMatchMode")
        .Property<&CanvasScaler::ConstantScaleFactor, &CanvasScaler::SetConstantScaleFactor>("scaleFactor");
    Class<CanvasGroup>(L, "CanvasGroup")
        .Property<&CanvasGroup::IgnoreParentGroups, &CanvasGroup::SetIgnoreParentGroups>("ignoreParentGroups");
    Class<Image>(L, "Image")
        .Property<&Image::ImageTypeValue, &Image::SetImageTypeValue>("type")
        .Property<&Image::FillMethodValue, &Image::SetFillMethodValue>("fillMethod")
        .Property<&Image::FillOrigin, &Image::SetFillOrigin>("fillOrigin")
        .Property<&Image::FillClockwise, &Image::SetFillClockwise>("fillClockwise");
    Class<RawImage>(L, "RawImage").Property<&RawImage::UvRectValue, &RawImage::SetUvRectValue>("uvRect");
    // No members are bound for RectMask; the registration by itself makes the class known to
    // scripts by name.
    Class<RectMask>(L, "RectMask");
    Class<Mask>(L, "Mask").Property<&Mask::ShowMaskGraphic, &Mask::SetShowMaskGraphic>("showMaskGraphic");
    // ScreenApi is an empty tag, so all that scripts get from Screen is its two static properties.
    Class<ScreenApi>(L, "Screen").StaticProperty<&ScreenWidth>("width").StaticProperty<&ScreenHeight>("height");
    // The drag threshold is a property of an EventSystem instance, while the pointer calls are
    // static: a script writes EventSystem.Click(button) without having an instance at hand.
    Class<EventSystem>(L, "EventSystem")
        .Property<&EventSystem::PixelDragThreshold, &EventSystem::SetPixelDragThreshold>("pixelDragThreshold")
        .Static<&PointerClick>("Click")
        .Static<&PointerDrag>("Drag")
        .Static<&PointerAt<PointerAction::Kind::Down>>("PointerDown")
        .Static<&PointerAt<PointerAction::Kind::Move>>("PointerMove")
        .Static<&PointerAt<PointerAction::Kind::Up>>("PointerUp")
        .Static<&PointerScroll>("Scroll");
}

} // namespace ui_api

void RegisterUiApi(lua_State* L) {
    using namespace ui_api;
    // Canvas, CanvasScaler, CanvasGroup, Image and RawImage are each registered twice across these
    // calls, with different members each time. Both halves are needed for the full set, so look in
    // both before adding a property.
    RegisterLayoutAndPointer(L);
    RegisterCanvas(L);
    RegisterGraphics(L);
    RegisterSelectables(L);
}

} // namespace lumbera::script
