#pragma once

// The scene of the window benchmarks: a client with a package on disk whose window template has a grid of
// images, texts and buttons, opened through the window manager.
#include "BenchClient.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "core/AppConfig.h"
#include "core/GameMgr.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/scene/Engine.h"
#include "tools/BundleWriter.h"
#include "ui/UIMonoBehaviour.h"
#include "ui/WindowMgr.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumbera::bench {

constexpr int kWindows = 100;
constexpr int kWidgetsPerWindow = 20;

// A window of `widgets` children, each a UI rectangle of 160 x 100 on a grid of four columns over the
// window, with an image, a text or a button in turn.
inline std::string WindowJson(int widgets) {
    std::string children;
    const char* kinds[] = {R"({ "type": "Image" })", R"({ "type": "Text", "fields": { "text": "label" } })",
                           R"({ "type": "Image" }, { "type": "Button" })"};
    for (int i = 0; i < widgets; ++i) {
        if (i) children += ",";
        children +=
            R"({ "name": "W)" + std::to_string(i) +
            R"(", "components": [ { "type": "RectTransform", "fields": { "sizeDelta": [160, 100], "anchoredPosition3D": [)" +
            std::to_string(-270 + 180 * (i % 4)) + ", " + std::to_string(500 - 220 * (i / 4)) + R"(, 0] } }, )" +
            kinds[i % 3] + " ] }";
    }
    return R"({ "name": "BenchWin", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "LuaName": "BenchWin" } } ], "children": [ )" +
           children + " ] }";
}

// A client with a package on disk: the bench window's template in a real bundle, its script module and a
// game table that takes the open and close notifications.
struct WindowsRig : BenchClient {
    // With fonts, texts measure and draw with the client's default fonts.
    explicit WindowsRig(bool fonts = false) : BenchClient("windows", [fonts](BenchClient& c) { SetUp(c, fonts); }) {
        windows = &WindowMgr::Instance(engine);
        // Warm the caches: bundle, template, module.
        windows->Close(windows->CreateUIByName("BenchWin", false)->GUID);
        engine.Step(0.016);
    }

    WindowMgr* windows = nullptr;

private:
    static void SetUp(BenchClient& c, bool fonts) {
        AppConfig& config = c.Config();
        config.crashReportAppId = "a1b2c3d4e5";
        config.crashReportAppKey = "00000000-0000-4000-8000-000000000000";
        Services& services = c.engine.GetServices();
        services.imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
        if (fonts) services.fonts.Wire(std::make_shared<SdlTtfFontEngine>());

        const fs::path lua = c.Lua();
        WriteFile(lua / "Main.lua", "function Main() end");
        WriteFile(lua / "Global/LGameMgr.lua",
                  "local t = { opened = 0 }\nfunction t.Start() end\n"
                  "function t.OnUIOpen(ui) t.opened = t.opened + 1 end\nfunction t.OnUIClose(ui) end\nreturn t\n");
        WriteFile(lua / "Utils/ViewUtils.lua", "return {}");
        WriteFile(lua / "UI/BenchWin.lua", R"(
local M = {}
function M.New() return setmetatable({}, { __index = M }) end
function M.Awake(self, ui, go) self.ui = ui end
function M.OnEnable(self) end
function M.Start(self) end
function M.OnDisable(self) end
function M.OnDestroy(self) self.ui = nil end
return M
)");
        BundleWriter window("ui/benchwin");
        window.AddFileAsset("BenchWin", AssetKind::Template, "BenchWin.template.json", WindowJson(kWidgetsPerWindow));
        BundleWriter manifest(std::string(BundleManifest::kBundleName));
        manifest.AddManifest(BundleManifestData{{{"ui/benchwin", {}}}, {}});
        std::string error;
        if (!window.Write(c.package / "StreamingAssets/ui/benchwin", error) ||
            !manifest.Write(c.package / "StreamingAssets" / BundleManifest::kBundleName, error))
            throw std::runtime_error(error);
    }
};

} // namespace lumbera::bench
