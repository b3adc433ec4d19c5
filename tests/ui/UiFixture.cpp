/*
 * Builds the engine that a UI test runs in, in two stages. The constructor wires the codec, the
 * content, the component types, the UI root and the base scripts. A test then adds its own scripts
 * and window bundles, and Boot turns the collected bundle names into the manifest before it starts
 * the game manager. A bundle written after Boot is therefore not in that manifest. From then on
 * the Lua side appends to one list of events, which the C++ side reads back as text.
 */
#include "UiFixture.h"

#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "base/CaseFold.h"
#include "content/ContentSetup.h"
#include "core/GameMgr.h"
#include "engine/bundle/BundleManifest.h"
#include "tools/BundleWriter.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <algorithm>

namespace lumbera::test {

namespace {

// rec looks up the global `events` on each call, so a test can replace the list with an empty one
// and later records land in the new one.
const char* kMain = R"(
events = {}
function rec(s) events[#events + 1] = s end
function Main() end
)";

// closeHook is nil unless a test sets it; the close is recorded before the hook runs.
const char* kGame = R"(
local t = {}
function t.Start() end
function t.OnUIOpen(ui) rec("open:" .. tostring(ui.GUID)) end
function t.OnUIClose(ui) rec("close:" .. tostring(ui.GUID)); if closeHook then closeHook(ui) end end
return t
)";

const char* kViewUtils = R"(
local U = {}
function U.New() return { isViewUtils = true } end
return U
)";

} // namespace

UiFixture::UiFixture() {
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    SetUpContent(engine);
    RegisterShellComponents(engine.ComponentTypes());
    EnsureUiRoot(engine);
    Script("Main.lua", kMain);
    Script("Global/LGameMgr.lua", kGame);
    Script("Utils/ViewUtils.lua", kViewUtils);
}

void UiFixture::WindowBundle(const std::string& uiPath, const std::string& templateJson,
                             const std::vector<std::string>& sprites) {
    // The bundle name is lower-cased while the asset keeps its case: "UI/LifeWin" gives bundle
    // "ui/lifewin" and asset "LifeWin". Without a slash, npos + 1 wraps to 0 and the whole path is
    // the name.
    const std::string bundle = Lower(uiPath);
    const std::string name = uiPath.substr(uiPath.rfind('/') + 1);
    BundleWriter writer(bundle);
    writer.AddFileAsset(name, AssetKind::Template, name + ".template.json", templateJson);
    if (!sprites.empty()) {
        // Sprites lie side by side in one row: three of them need a 6 x 2 image of 48 bytes, with
        // cells starting at x = 0, 2 and 4.
        const int width = 2 * int(sprites.size());
        PixelImage image{width, 2, std::vector<uint8_t>(size_t(width) * 2 * 4, 255)};
        ImageEncodeResult png = PngJpegImageCodec().EncodePng(image);
        ASSERT_TRUE(png.Ok()) << png.error;
        writer.AddFileAsset("Atlas", AssetKind::Texture, "Atlas.png", std::string(png.bytes.begin(), png.bytes.end()));
        for (size_t i = 0; i < sprites.size(); ++i) writer.AddSprite(sprites[i], "Atlas", Rect{float(2 * i), 0, 2, 2});
    }
    std::string error;
    ASSERT_TRUE(writer.Write(package.Path() / "StreamingAssets" / bundle, error)) << error;
    // Writing the same path twice must not list the bundle twice in the manifest.
    if (std::find(bundles_.begin(), bundles_.end(), bundle) == bundles_.end()) bundles_.push_back(bundle);
}

// The names are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
std::string UiFixture::WindowJson(const std::string& name, const std::string& luaName, int uiType) {
    return R"({ "name": ")" + name + R"(", "components": [
        { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
        { "type": "UIMonoBehaviour", "fields": { "UIType": )" +
           std::to_string(uiType) + R"(, "LuaName": ")" + luaName + R"(" } } ],
      "children": [
        { "name": "Button", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] },
        { "name": "Other", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] },
        { "name": "MainPanel", "components": [ { "type": "RectTransform" } ] } ] })";
}

void UiFixture::Boot() {
    std::vector<BundleManifestEntry> entries;
    for (const std::string& b : bundles_) entries.push_back({b, {}});
    BundleWriter manifest(std::string(BundleManifest::kBundleName));
    manifest.AddManifest(BundleManifestData{std::move(entries), {}});
    std::string error;
    ASSERT_TRUE(manifest.Write(package.Path() / "StreamingAssets" / BundleManifest::kBundleName, error)) << error;
    gm = engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    engine.Step(0.02);
    gm->StartGame(false);
}

std::string UiFixture::Events() {
    // The text travels through the global `joined`; an empty list gives "".
    Lua("joined = table.concat(events, ',')");
    return Global("joined").value_or("");
}

WindowMgr& UiFixture::Windows() { return WindowMgr::Instance(engine); }

} // namespace lumbera::test
