#pragma once

#include "support/CoreFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace lumbera {
class GameMgr;
class WindowMgr;
} // namespace lumbera

namespace lumbera::test {

// An engine with the shell's components and script API, the first scene's UI root, a booted GameMgr whose
// game table ("Global/LGameMgr") records window opens and closes, and window templates written per test
// into real bundle files of the package. Scripts record what happens with rec(text) into the global list
// `events`; Events() reads it joined by ",".
class UiFixture : public CoreFixture {
protected:
    UiFixture();

    // A window template "<name>" in the bundle of that path (e.g. "UI/LifeWin"), added to the manifest.
    // With sprites, the bundle also holds an image "Atlas" cut into 2 x 2 sprites of those names.
    void WindowBundle(const std::string& uiPath, const std::string& templateJson,
                      const std::vector<std::string>& sprites = {});
    // A plain window template: a root with a UI rectangle and a window component, a "Button" child with a
    // button, and a "MainPanel" child.
    static std::string WindowJson(const std::string& name, const std::string& luaName, int uiType = 1);
    // Writes the manifest of every bundle added, then boots the game manager and starts the game table.
    void Boot();
    std::string Events();
    void ClearEvents() { Lua("events = {}"); }
    WindowMgr& Windows();

    GameMgr* gm = nullptr;

private:
    std::vector<std::string> bundles_;
};

} // namespace lumbera::test
