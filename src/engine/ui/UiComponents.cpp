#include "engine/ui/UiComponents.h"

#include "engine/scene/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace lumbera {

namespace {

template <class T> Fields<T> GraphicFields() {
    return Fields<T>()
        .template Property<&Graphic::Color, &Graphic::SetColor>("color")
        .template Property<&Graphic::RaycastTarget, &Graphic::SetRaycastTarget>("raycastTarget");
}

template <class T> Fields<T> SelectableFields() {
    return Fields<T>().template Property<&Selectable::Interactable, &Selectable::SetInteractable>("interactable");
}

// Masks and the event system.
void RegisterMaskAndEventComponents(ComponentRegistry& registry) {
    registry.Register<RectMask>(Fields<RectMask>());
    registry.Register<Mask>(
        Fields<Mask>().Property<&Mask::ShowMaskGraphic, &Mask::SetShowMaskGraphic>("showMaskGraphic"));
    registry.Register<EventSystem>(
        Fields<EventSystem>().Property<&EventSystem::PixelDragThreshold, &EventSystem::SetPixelDragThreshold>(
            "pixelDragThreshold"));
}

} // namespace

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
    registry.Register<Button>(SelectableFields<Button>().Reference<&Selectable::targetGraphic_>("targetGraphic"));
    registry.Register<Toggle>(SelectableFields<Toggle>()
                                  .Reference<&Selectable::targetGraphic_>("targetGraphic")
                                  .Property<&Toggle::IsOn, &Toggle::SetIsOnWithoutNotify>("isOn"));
}

} // namespace lumbera
