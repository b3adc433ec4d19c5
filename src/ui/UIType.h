#pragma once

#include <cstdint>
#include <string_view>

namespace lumbera {

// The layer a window hangs in; the layer's scene object under the canvas's "Main" has the same name.
enum class UIType : int32_t { SceneUI = 0, WindowUI = 1, WarningUI = 2, BannerUI = 3, LoadingUI = 4, TypeCount = 5 };

inline constexpr int kUITypeCount = static_cast<int>(UIType::TypeCount);

// "SceneUI" ... "LoadingUI"; empty for TypeCount and values outside the layers.
constexpr std::string_view UITypeName(UIType type) {
    switch (type) {
    case UIType::SceneUI:
        return "SceneUI";
    case UIType::WindowUI:
        return "WindowUI";
    case UIType::WarningUI:
        return "WarningUI";
    case UIType::BannerUI:
        return "BannerUI";
    case UIType::LoadingUI:
        return "LoadingUI";
    case UIType::TypeCount:
        break;
    }
    return {};
}

} // namespace lumbera
