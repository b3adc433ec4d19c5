/*
 * Fills the component registry with the canvas, graphics, masks, event system and widgets, giving
 * each type its named fields and some types named methods. A field is bound to a getter and setter
 * pair, to a reference member or to a list of connected calls; the members of a selectable's
 * colour block get hand-made descriptors that read and write through the whole block.
 * RegisterUiComponents does the complete set and calls the other two registering functions on the
 * way.
 */
#include "engine/ui/UiComponents.h"

#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicFields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshGraphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace lumbera {

namespace {

// One colour or number of a selectable's colour block.
template <class M> FieldDescriptor ColorBlockField(std::string name, M ColorBlock::*member) {
    FieldDescriptor d;
    // Numbers travel as double and colours as vec4: fadeDuration becomes a Double field,
    // normalColor a Vec4 one. Widening a float to double is exact, so a value read here and
    // written back through set is unchanged.
    d.kind = std::is_same_v<M, float> ? FieldKind::Double : FieldKind::Vec4;
    // The member pointer is captured by value, so the descriptor stays usable after this function
    // returns. The static_cast checks nothing: the descriptor belongs only in the field list of
    // Selectable or a type derived from it.
    d.get = [member](const Component& c) {
        const M& v = static_cast<const Selectable&>(c).Colors().*member;
        if constexpr (std::is_same_v<M, float>)
            return FieldValue(double(v));
        else
            return FieldValue(v);
    };
    // The name is copied into the lambda because a refusal needs it later, long after the
    // parameter is gone.
    d.set = [member, name](Component& c, const FieldValue& v) {
        auto& s = static_cast<Selectable&>(c);
        // Works on a copy of the whole block, so the members this field does not name keep their
        // values when the block is handed back.
        ColorBlock block = s.Colors();
        // The choice has to be made at compile time: a float member cannot be assigned from a
        // vec4, so the unused branch would not compile.
        if constexpr (std::is_same_v<M, float>) {
            // A number may arrive as a double or as an integer: an int64_t 2 for colorMultiplier
            // is stored as 2.0f. Other kinds are refused, and the return leaves before SetColors,
            // so the colours stay as they were.
            if (auto* x = std::get_if<double>(&v))
                block.*member = float(*x);
            else if (auto* n = std::get_if<int64_t>(&v))
                block.*member = float(*n);
            else
                return RefuseFieldValue(c, s.Type().name, name, FieldKind::Double);
        } else {
            // Colours have no conversion: a value holding anything but a vec4 is refused, again
            // before SetColors.
            auto* x = std::get_if<glm::vec4>(&v);
            if (!x) return RefuseFieldValue(c, s.Type().name, name, FieldKind::Vec4);
            block.*member = *x;
        }
        // Goes through the setter instead of writing into the component, since Colors() is only
        // read here.
        s.SetColors(block);
    };
    // Must come after the set lambda has copied the name; moved any earlier, the name would reach
    // that lambda in a moved-from state and refusals would report the wrong field.
    d.name = std::move(name);
    return d;
}

// Masks and the event system.
void RegisterMaskAndEventComponents(ComponentRegistry& registry) {
    // Has no fields to fill, but still needs its entry to be a registered type.
    registry.Register<RectMask>(Fields<RectMask>());
    registry.Register<Mask>(
        Fields<Mask>().Property<&Mask::ShowMaskGraphic, &Mask::SetShowMaskGraphic>("showMaskGraphic"));
    registry.Register<EventSystem>(
        Fields<EventSystem>().Property<&EventSystem::PixelDragThreshold, &EventSystem::SetPixelDragThreshold>(
            "pixelDragThreshold"));
}

} // namespace

// Toggle names this function as a friend, which is what lets it take the address of private
// members such as group_ and onValueChangedCalls_. Renaming it, changing its signature or moving
// that code into a helper of the unnamed namespace would stop it compiling.
void RegisterSelectableComponents(ComponentRegistry& registry) {
    using S = Selectable;
    std::vector<FieldDescriptor> selectable = Fields<S>()
                                                  .Property<&S::Interactable, &S::SetInteractable>("interactable")
                                                  .Property<&S::TransitionValue, &S::SetTransitionValue>("transition")
                                                  .Reference<&S::targetGraphic_>("targetGraphic");
    // The braced list is an initializer_list, whose elements are const, so the loop takes each
    // descriptor by value and moves from that copy.
    for (auto f : {ColorBlockField("normalColor", &ColorBlock::normalColor),
                   ColorBlockField("highlightedColor", &ColorBlock::highlightedColor),
                   ColorBlockField("pressedColor", &ColorBlock::pressedColor),
                   ColorBlockField("selectedColor", &ColorBlock::selectedColor),
                   ColorBlockField("disabledColor", &ColorBlock::disabledColor),
                   ColorBlockField("colorMultiplier", &ColorBlock::colorMultiplier),
                   ColorBlockField("fadeDuration", &ColorBlock::fadeDuration)})
        selectable.push_back(std::move(f));
    registry.Register<S>(std::move(selectable));
    registry.Register<Button>(Fields<Button>().Calls<&Button::onClickCalls_>("onClick"),
                              Methods<Button>().Method<&Button::Press>("Press"));
    // The isOn field uses the silent setter, so filling a toggle runs no value-changed calls,
    // while the SetIsOn method does report. The group field writes group_ directly and does not
    // register the toggle with the group; that happens in Toggle::OnEnable, which passes the
    // stored group to SetGroup.
    registry.Register<Toggle>(Fields<Toggle>()
                                  .Property<&Toggle::IsOn, &Toggle::SetIsOnWithoutNotify>("isOn")
                                  .Reference<&Toggle::group_>("group")
                                  .Calls<&Toggle::onValueChangedCalls_>("onValueChanged", MethodArgKind::Bool),
                              Methods<Toggle>().Method<&Toggle::SetIsOn>("SetIsOn"));
    // A member pointer does not carry default arguments, so SetAllTogglesOff is seen here as a
    // method with one bool parameter, not as one that can be called with none.
    registry.Register<ToggleGroup>(
        Fields<ToggleGroup>().Property<&ToggleGroup::AllowSwitchOff, &ToggleGroup::SetAllowSwitchOff>("allowSwitchOff"),
        Methods<ToggleGroup>().Method<&ToggleGroup::SetAllTogglesOff>("SetAllTogglesOff"));
    // Follows the same split as Toggle: the value field is bound to SetValueWithoutNotify, the
    // callable method to SetValue. The connected calls are declared with a float argument.
    registry.Register<Slider>(Fields<Slider>()
                                  .Property<&Slider::MinValue, &Slider::SetMinField>("minValue")
                                  .Property<&Slider::MaxValue, &Slider::SetMaxField>("maxValue")
                                  .Property<&Slider::WholeNumbers, &Slider::SetWholeField>("wholeNumbers")
                                  .Property<&Slider::DirectionValue, &Slider::SetDirectionValue>("direction")
                                  .Reference<&Slider::fillRect_>("fillRect")
                                  .Reference<&Slider::handleRect_>("handleRect")
                                  .Property<&Slider::Value, &Slider::SetValueWithoutNotify>("value")
                                  .Calls<&Slider::onValueChangedCalls_>("onValueChanged", MethodArgKind::Float),
                              Methods<Slider>().Method<&Slider::SetValue>("SetValue"));
    using SR = ScrollRect;
    // Unlike those of Toggle and Slider, the onValueChanged calls here name no argument kind, as
    // with Button's onClick.
    registry.Register<SR>(Fields<SR>()
                              .Reference<&SR::content_>("content")
                              .Reference<&SR::viewport_>("viewport")
                              .Property<&SR::Horizontal, &SR::SetHorizontal>("horizontal")
                              .Property<&SR::Vertical, &SR::SetVertical>("vertical")
                              .Property<&SR::MovementTypeValue, &SR::SetMovementTypeValue>("movementType")
                              .Property<&SR::Elasticity, &SR::SetElasticity>("elasticity")
                              .Property<&SR::Inertia, &SR::SetInertia>("inertia")
                              .Property<&SR::DecelerationRate, &SR::SetDecelerationRate>("decelerationRate")
                              .Property<&SR::ScrollSensitivity, &SR::SetScrollSensitivity>("scrollSensitivity")
                              .Calls<&SR::onValueChangedCalls_>("onValueChanged"),
                          Methods<SR>()
                              .Method<&SR::StopMovement>("StopMovement")
                              .Method<&SR::SetHorizontalNormalizedPosition>("SetHorizontalNormalizedPosition")
                              .Method<&SR::SetVerticalNormalizedPosition>("SetVerticalNormalizedPosition"));
}

// Text names this function as a friend so that it can bind the private font_; the name and
// signature have to match that declaration.
void RegisterUiComponents(ComponentRegistry& registry) {
    RegisterMaskAndEventComponents(registry);
    using CS = CanvasScaler;
    registry.Register<Canvas>(Fields<Canvas>()
                                  .Property<&Canvas::SortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
                                  .Property<&Canvas::OverrideSorting, &Canvas::SetOverrideSorting>("overrideSorting")
                                  .Property<&Canvas::RenderModeValue, &Canvas::SetRenderModeValue>("renderMode"));
    registry.Register<CS>(Fields<CS>()
                              .Property<&CS::UiScaleModeValue, &CS::SetUiScaleModeValue>("uiScaleMode")
                              .Property<&CS::ScreenMatchModeValue, &CS::SetScreenMatchModeValue>("screenMatchMode")
                              .Property<&CS::ReferenceResolution, &CS::SetReferenceResolution>("referenceResolution")
                              .Property<&CS::MatchWidthOrHeight, &CS::SetMatchWidthOrHeight>("matchWidthOrHeight")
                              .Property<&CS::ConstantScaleFactor, &CS::SetConstantScaleFactor>("scaleFactor"));
    registry.Register<CanvasGroup>(
        Fields<CanvasGroup>()
            .Property<&CanvasGroup::Alpha, &CanvasGroup::SetAlpha>("alpha")
            .Property<&CanvasGroup::Interactable, &CanvasGroup::SetInteractable>("interactable")
            .Property<&CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts>("blocksRaycasts")
            .Property<&CanvasGroup::IgnoreParentGroups, &CanvasGroup::SetIgnoreParentGroups>("ignoreParentGroups"));
    registry.Register<Image>(GraphicFields<Image>()
                                 .Reference<&Image::sprite_>("sprite")
                                 .Property<&Image::ImageTypeValue, &Image::SetImageTypeValue>("type")
                                 .Property<&Image::FillMethodValue, &Image::SetFillMethodValue>("fillMethod")
                                 .Property<&Image::FillOrigin, &Image::SetFillOrigin>("fillOrigin")
                                 .Property<&Image::FillClockwise, &Image::SetFillClockwise>("fillClockwise")
                                 .Property<&Image::FillAmount, &Image::SetFillAmount>("fillAmount")
                                 .Property<&Image::PreserveAspect, &Image::SetPreserveAspect>("preserveAspect"));
    registry.Register<RawImage>(GraphicFields<RawImage>()
                                    .Reference<&RawImage::texture_>("texture")
                                    .Property<&RawImage::UvRectValue, &RawImage::SetUvRectValue>("uvRect"));
    registry.Register<MeshGraphic>(GraphicFields<MeshGraphic>().Reference<&MeshGraphic::texture_>("texture"));
    // The font is bound straight to font_, so filling it does not pass through SetFont; Text's
    // cached layouts record the id of the font they were made for. The other entries go through
    // their setters, and those for style, alignment, overflow and spacing can refuse a value with
    // std::invalid_argument.
    registry.Register<Text>(GraphicFields<Text>()
                                .Property<&Text::GetText, &Text::SetText>("text")
                                .Reference<&Text::font_>("font")
                                .Property<&Text::FontSize, &Text::SetFontSize>("fontSize")
                                .Property<&Text::GetFontStyle, &Text::SetFontStyle>("fontStyle")
                                .Property<&Text::Alignment, &Text::SetAlignment>("alignment")
                                .Property<&Text::HorizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
                                .Property<&Text::VerticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
                                .Property<&Text::LineSpacing, &Text::SetLineSpacing>("lineSpacing")
                                .Property<&Text::SupportRichText, &Text::SetSupportRichText>("richText"));
    // A caller of this function must not also call RegisterSelectableComponents on the same
    // registry, or the widgets would be registered twice.
    RegisterSelectableComponents(registry);
}

} // namespace lumbera
