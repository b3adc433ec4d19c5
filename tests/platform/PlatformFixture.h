#pragma once

#include "app/DesktopHostLink.h"
#include "backends/DesktopHostActivity.h"
#include "core/GameMgr.h"
#include "platform/NativeMsgListener.h"
#include "support/CoreFixture.h"

#include <memory>
#include <string>

namespace lumbera::test {

// The host outlives the engine, as in the app: it is a base constructed before the engine's fixture.
struct HostHolder {
    DesktopHostActivity host;
};

// A booted client with the desktop host linked as the app links it: GameMgr with a game table that writes
// every native message it hears into `heard` ("id|text"), and the listener on its named object.
class PlatformFixture : protected HostHolder, public CoreFixture {
protected:
    PlatformFixture() {
        engine.GetServices().host.Wire(host);
        link = std::make_unique<DesktopHostLink>(engine, host);
    }
    ~PlatformFixture() override { link.reset(); }

    void Boot(const std::string& onNativeMsgGet = "heard[#heard + 1] = id .. '|' .. text") {
        Script("Main.lua", "function Main() end");
        Script("Global/LGameMgr.lua",
               "heard = {}\nlocal t = {}\nfunction t.OnNativeMsgGet(id, text) " + onNativeMsgGet + " end\nreturn t");
        gameMgr = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        listener = engine.CreateObject(NativeMsgListener::kObjectName)->AddComponent<NativeMsgListener>();
        Frame();
        gameMgr->StartGame(false);
    }
    // What the game table heard since the last look, joined with ";".
    std::string Heard() {
        Lua("heardText = table.concat(heard, ';'); heard = {}");
        return Global("heardText").value_or("?");
    }

    std::unique_ptr<DesktopHostLink> link;
    GameMgr* gameMgr = nullptr;
    NativeMsgListener* listener = nullptr;
};

} // namespace lumbera::test
