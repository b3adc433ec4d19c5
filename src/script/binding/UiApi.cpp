#include "script/binding/UiApi.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "script/binding/Binding.h"

namespace lumbera::script {

namespace {

void RegisterCanvas(lua_State* L) {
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

void RegisterGraphics(lua_State* L) {
    Class<Graphic>(L, "Graphic")
        .Property<&Graphic::Color, &Graphic::SetColor>("color")
        .Property<&Graphic::RaycastTarget, &Graphic::SetRaycastTarget>("raycastTarget");
    Class<Image>(L, "Image")
        .Property<&Image::GetSprite, &Image::SetSprite>("sprite")
        .Property<&Image::FillAmount, &Image::SetFillAmount>("fillAmount")
        .Property<&Image::PreserveAspect, &Image::SetPreserveAspect>("preserveAspect")
        .Method<&Image::SetNativeSize>("SetNativeSize");
    Class<RawImage>(L, "RawImage").Property<&RawImage::GetTexture, &RawImage::SetTexture>("texture");
    Class<Text>(L, "Text")
        .Property<&Text::GetText, &Text::SetText>("text")
        .Property<&Text::FontSize, &Text::SetFontSize>("fontSize");
}

void RegisterSelectables(lua_State* L) {
    Class<Selectable>(L, "Selectable")
        .Property<&Selectable::Interactable, &Selectable::SetInteractable>("interactable");
    Class<Button>(L, "Button");
    Class<Toggle>(L, "Toggle").Property<&Toggle::IsOn, &Toggle::SetIsOn>("isOn");
}

} // namespace

void RegisterUiApi(lua_State* L) {
    RegisterCanvas(L);
    RegisterGraphics(L);
    RegisterSelectables(L);
}

} // namespace lumbera::script
