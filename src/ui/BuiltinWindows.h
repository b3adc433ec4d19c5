#pragma once

#include <string_view>

namespace lumbera {

class Engine;
class ObjectTemplate;

// The shell's own window templates, compiled in: "UI/UIMessageBox", "UI/UISimpleMsg", "UI/UINetLoading",
// "UI/UICheckUpdate" and "UI/UIWorldBannerMsg", so that a package without its own still gets a working message
// box, toast, loading overlay, update screen and news banner. A package's bundle (or
// built-in resource) of the same path wins: the window manager asks here only when neither has the template. Parsed
// once per engine against its component types; null for any other path.
ObjectTemplate* BuiltinWindowTemplate(Engine& engine, std::string_view uiPath);

} // namespace lumbera
