/*
 * Runs the real pack command on small content folders and checks its results from outside: exit
 * status, output lines, the files written, and whether the engine can load them. The fixture gives
 * each test a fresh content and output folder; most tests fill the first, call Pack and then look
 * at the second. Manifest and the loading tests open the packed bundles with an Engine inside the
 * test process, so they cover the writer and the reader together. Exit status 1 stands for faults
 * in the content and 2 for folders that cannot be used.
 */
#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "core/CoreComponents.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Text.h"
#include "integration/RunOutput.h"
#include "support/FontFiles.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

using namespace lumbera;
using namespace lumbera::test;

namespace {

namespace fs = std::filesystem;

// Every byte, alpha included, is 0x80, four to a pixel, because the tests care about an image's
// size and not its look.
std::string PngBytes(int width, int height) {
    PixelImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0x80)};
    auto encoded = PngJpegImageCodec().EncodePng(image);
    return std::string(encoded.bytes.begin(), encoded.bytes.end());
}

// The child carries a Delay, so an engine that loads this template needs the core components
// registered first.
constexpr const char* kWindow = R"({"name": "Window", "components": [{"type": "RectTransform",
    "fields": {"sizeDelta": [720, 1280]}}], "children": [{"name": "Title", "components": [{"type": "RectTransform"},
    {"type": "Delay", "fields": {"delayTime": 2}}]}]})";

// Runs `lumbera pack` on a content folder made by the test.
class PackCommand : public ::testing::Test {
protected:
    // Nothing is asserted here: the caller has to check the status, since some tests expect a
    // failure.
    ProcessResult Pack(const fs::path& out) {
        return RunProcess(LumberaExe().string(), {"pack", content.Path().string(), out.string()});
    }
    ProcessResult Pack() { return Pack(out.Path()); }
    // A small game: a shared bundle, a UI bundle on top of it, and one in a mixed-case folder.
    void WriteGame() {
        content.Write("Common/Icon.png", PngBytes(8, 4));
        content.Write("Common/Strings.txt", "hello");
        content.Write("UI/Login/Window.template.json", kWindow);
        // Dependencies may be written in the folder's own case, as here, or in lower case, as in
        // the other bundle.deps below.
        content.Write("UI/Login/bundle.deps", "Common\n");
        // The explicit length keeps all three bytes; without it the leading zero would end the
        // string at once.
        content.Write("UI/UI3DGunSelect/Gun.bytes", std::string("\0\1\2", 3));
        // Names only ui/login; that common is needed too has to be worked out by the packer.
        content.Write("UI/UI3DGunSelect/bundle.deps", "ui/login\n");
    }
    // The manifest as the engine reads it from the packed manifest bundle.
    BundleManifestData Manifest(const fs::path& dir) {
        // The engine lives only for this call, so the data is returned by value.
        Engine engine;
        auto* bundle = ResourceBundle::Open(engine, (dir / "StreamingAssets").string(), "StreamingAssets");
        // A bundle that does not open gives empty data, so a comparison with expected bundles
        // fails instead of crashing.
        if (!bundle) return {};
        auto* manifest = bundle->LoadAsset<BundleManifest>(BundleManifest::kAssetName);
        return manifest ? manifest->Data() : BundleManifestData{};
    }

    TempDir content;
    TempDir out;
};

// Compares whole output folders byte by byte, which catches anything that varies between runs,
// such as a time or an unordered listing.
TEST_F(PackCommand, SameContentGivesSameBytesAndAChangeTouchesOnlyItsBundle) {
    WriteGame();
    TempDir second, third;
    ASSERT_EQ(Pack().status, 0);
    ASSERT_EQ(Pack(second.Path()).status, 0);
    auto first = FilesBelow(out.Path());
    EXPECT_EQ(first, FilesBelow(second.Path()));

    content.Write("Common/Strings.txt", "hello, world");
    ASSERT_EQ(Pack(third.Path()).status, 0);
    auto changed = FilesBelow(third.Path());
    ASSERT_EQ(changed.size(), first.size());
    for (const auto& [file, bytes] : first) {
        SCOPED_TRACE(file);
        // True for exactly one file: ui/login depends on common and the manifest lists it, yet
        // both must keep their bytes when only the content of common changes.
        EXPECT_EQ(changed[file] != bytes, file == "common");
    }
}

TEST_F(PackCommand, BundlesAreNamedByTheirLowerCasePathWithCompleteDependenciesInLoadOrder) {
    WriteGame();
    auto r = Pack();
    ASSERT_EQ(r.status, 0) << r.err;
    // Three bundles and the manifest.
    EXPECT_EQ(FilesBelow(out.Path()).size(), 4u);
    for (const char* file : {"common", "ui/login", "ui/ui3dgunselect", "StreamingAssets"}) {
        EXPECT_TRUE(fs::is_regular_file(out.Path() / file)) << file;
    }
    BundleManifestData expected;
    // ui/ui3dgunselect gets common through ui/login, and it comes first because a dependency has
    // to be loaded before the bundles that use it.
    expected.bundles = {{"common", {}}, {"ui/login", {"common"}}, {"ui/ui3dgunselect", {"common", "ui/login"}}};
    EXPECT_EQ(Manifest(out.Path()), expected);
}

TEST_F(PackCommand, PackedAssetsLoadThroughTheEngine) {
    WriteGame();
    content.Write("Common/Coins.png", PngBytes(16, 8));
    // Cuts the 16 x 8 image into two 8 x 8 halves; only Silver sets a pivot.
    content.Write("Common/Coins.sprites.json",
                  R"({"sprites": [{"name": "Gold", "rect": [0, 0, 8, 8]}, {"name": "Silver", "rect": [8, 0, 8, 8],
                      "pivot": [0, 1]}]})");
    ASSERT_EQ(Pack().status, 0);
    Engine engine;
    RegisterCoreComponents(engine.ComponentTypes()); // the template uses Delay
    // Sprites come from encoded images, so the codec is wired before any of them is loaded.
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());

    auto* common = ResourceBundle::Open(engine, (out.Path() / "common").string(), "common");
    ASSERT_NE(common, nullptr);
    auto* icon = common->LoadAsset<Sprite>("Icon");
    ASSERT_NE(icon, nullptr);
    // Without a .sprites.json an image becomes one sprite that covers all of it, with its pivot in
    // the centre.
    EXPECT_EQ(icon->GetRect(), (Rect{0, 0, 8, 4}));
    EXPECT_EQ(icon->Pivot(), glm::vec2(0.5f, 0.5f));
    auto* silver = common->LoadAsset<Sprite>("Silver");
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(silver->GetRect(), (Rect{8, 0, 8, 8}));
    EXPECT_EQ(silver->Pivot(), glm::vec2(0, 1));
    EXPECT_EQ(common->LoadAsset<Sprite>("Coins"), nullptr); // a listed image has only its listed sprites
    ASSERT_NE(common->LoadAsset<TextAsset>("Strings"), nullptr);
    EXPECT_EQ(common->LoadAsset<TextAsset>("Strings")->Text(), "hello");

    auto* login = ResourceBundle::Open(engine, (out.Path() / "ui/login").string(), "ui/login");
    ASSERT_NE(login, nullptr);
    auto* window = login->LoadAsset<ObjectTemplate>("Window");
    ASSERT_NE(window, nullptr);
    SceneObject* made = window->Instantiate();
    ASSERT_NE(made, nullptr);
    // Finding the child by its path shows that the whole tree was made, not just the root.
    EXPECT_NE(engine.Find("Window/Title"), nullptr);
}

// A font packed from the content loads from its bundle and measures Chinese, and a window template of another
// bundle refers to it by name.
TEST_F(PackCommand, PackedFontsLoadAndTemplatesReferToThem) {
    content.Write("Fonts/Title.ttf", DefaultFontBytes());
    content.Write("Fonts/Latin.OTF", LatinFontBytes()); // extensions compare without case
    content.Write("UI/Tip/Tip.template.json", R"({"name": "Tip", "components": [{"type": "RectTransform"},
        {"type": "Text", "fields": {"text": "友情提示", "fontSize": 20, "font": {"asset": "Title", "bundle": "fonts"}}}]})");
    auto r = Pack();
    ASSERT_EQ(r.status, 0) << r.err;
    // The bundles are fonts and ui/tip, the assets Title, Latin and Tip; the template names the
    // fonts bundle without any bundle.deps.
    EXPECT_NE(r.out.find("2 bundles, 3 assets"), std::string::npos) << r.out;

    Engine engine;
    RegisterShellComponents(engine.ComponentTypes());
    engine.GetServices().fonts.Wire(TestFontEngine());
    auto* fonts = ResourceBundle::Open(engine, (out.Path() / "fonts").string(), "fonts");
    ASSERT_NE(fonts, nullptr);
    auto* title = fonts->LoadAsset<Font>("Title");
    ASSERT_NE(title, nullptr);
    // Four characters, each about as wide as the font size: 4 * 20 = 80, with a tenth of leeway.
    EXPECT_NEAR(title->MeasureLine("友情提示", 20, FontStyle::Normal).width, 80, 8);
    EXPECT_NE(fonts->LoadAsset<Font>("Latin"), nullptr);

    // A template's reference into another bundle is resolved through this hook, so it is set
    // before the template is loaded; an unknown bundle name gives null.
    engine.Singleton<OtherBundleAssets>().load = [&](std::string_view bundle, std::string_view asset,
                                                     const TypeInfo& type) {
        return bundle == "fonts" ? fonts->LoadAsset(asset, type) : nullptr;
    };
    auto* tip = ResourceBundle::Open(engine, (out.Path() / "ui/tip").string(), "ui/tip");
    ASSERT_NE(tip, nullptr);
    auto* tpl = tip->LoadAsset<ObjectTemplate>("Tip");
    ASSERT_NE(tpl, nullptr);
    SceneObject* made = tpl->Instantiate();
    ASSERT_NE(made, nullptr);
    auto* text = made->GetComponent<Text>();
    // The same object, not an equal one: the text shares the font already loaded from its bundle.
    EXPECT_EQ(text->GetFont(), title);
    EXPECT_NEAR(text->PreferredWidth(), 80, 8);
}

// Each case is a small content folder with one fault, and the error has to lead its author to the
// place: the file, then a line number or the path inside the JSON.
TEST_F(PackCommand, ContentFaultsEndWithStatus1AndOneClearLine) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"cycle",
         {{"A/x.txt", "a"}, {"A/bundle.deps", "b"}, {"B/x.txt", "b"}, {"B/bundle.deps", "# back\na"}},
         {"Dependency cycle: a -> b -> a", "bundle.deps:2"}},
        {"unknown dependency", {{"UI/X/x.txt", "x"}, {"UI/X/bundle.deps", "Commn"}}, {"'ui/x'", "'commn'"}},
        {"wrong field type",
         {{"UI/Login/Window.template.json",
           R"({"name": "Window", "children": [{"name": "T", "components": [{"type": "Delay",
               "fields": {"delayTime": "soon"}}]}]})"}},
         {"Window.template.json", "/children/0/components/0/fields/delayTime", "expected a number"}},
        {"unknown component",
         {{"UI/W.template.json", R"({"name": "W", "components": [{"type": "Nope"}]})"}},
         {"W.template.json", "/components/0/type", "Nope"}},
        {"button connected to a method its target lacks",
         {{"UI/W.template.json", R"({"name": "W", "components": [{"type": "Toggle"}, {"type": "Button",
           "fields": {"onClick": [{"target": {"ref": "", "component": "Toggle"}, "method": "Flip"}]}}]})"}},
         {"W.template.json", "/components/1/fields/onClick/0/method", "Toggle has no method 'Flip'"}},
        {"broken image", {{"Common/Icon.png", "not an image"}}, {"Icon.png"}},
        {"sprite outside its image",
         {{"Common/Icon.png", PngBytes(4, 4)}, {"Common/Icon.sprites.json", R"({"sprites": [{"name": "S",
           "rect": [2, 2, 4, 4]}]})"}},
         {"Icon.sprites.json", "/sprites/0/rect"}},
        {"broken font", {{"Fonts/Title.ttf", BrokenFontBytes()}}, {"Font", "Title.ttf", "not a TrueType"}},
        {"missing asset",
         {{"UI/Tip/Tip.template.json", R"({"name": "Tip", "components": [{"type": "Text", "fields":
             {"font": {"asset": "Title", "bundle": "x/fonts"}}}]})"},
          {"X/Fonts/Other.txt", "no font here"}}, // packed after ui/tip, so no progress line comes first
         {"Template 'Tip' in bundle 'ui/tip'", "Tip.template.json", "/components/0/fields/font",
          "no font 'Title' in bundle 'x/fonts'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, target;
        for (const auto& [file, text] : c.files) dir.Write(file, text);
        auto r = RunProcess(LumberaExe().string(), {"pack", dir.Path().string(), target.Path().string()});
        EXPECT_EQ(r.status, 1);
        // One line also means no progress lines before the error, as those go to the same stream.
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        for (const auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in " << r.err;
        // The manifest is written last, so a run that stops early leaves none.
        EXPECT_FALSE(fs::exists(target.Path() / "StreamingAssets")); // no manifest for bad content
    }
}

TEST_F(PackCommand, EmptyContentGivesOnlyTheManifest) {
    auto r = Pack();
    ASSERT_EQ(r.status, 0) << r.err;
    auto files = FilesBelow(out.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "StreamingAssets");
    // The manifest bundle is written even when it has nothing to list.
    EXPECT_EQ(Manifest(out.Path()), BundleManifestData{});
    EXPECT_NE(r.out.find("Packed 0 bundles, 0 assets"), std::string::npos) << r.out;
}

TEST_F(PackCommand, ProgressLinesOffATerminalAndASummary) {
    WriteGame();
    auto r = Pack();
    ASSERT_EQ(r.status, 0);
    // Progress goes to the error stream and the summary to standard output; the manifest counts as
    // the fourth step.
    EXPECT_EQ(r.err, "[1/4] common\n[2/4] ui/login\n[3/4] ui/ui3dgunselect\n[4/4] StreamingAssets\n");
    EXPECT_EQ(LineCount(r.out), 1u);
    EXPECT_NE(r.out.find("Packed 3 bundles, 5 assets, "), std::string::npos) << r.out; // Icon: texture + sprite
}

TEST_F(PackCommand, UnusableFoldersAreOneLineAndStatus2) {
    auto file = content.Write("file.txt", "x");
    struct Case {
        const char* what;
        fs::path contentDir;
        fs::path outDir;
    };
    // Each case spoils one folder and keeps the other usable. The last one takes the empty output
    // folder as its content, because the file lies inside the content folder and would otherwise
    // be caught as output inside content.
    const Case cases[] = {
        {"missing content", content.Path() / "nope", out.Path()},
        {"content is a file", file, out.Path()},
        {"output inside content", content.Path(), content.Path() / "out"},
        {"output is a file", out.Path(), file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = RunProcess(LumberaExe().string(), {"pack", c.contentDir.string(), c.outDir.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
    }
    // A refused output folder must not be created on the way to the error.
    EXPECT_FALSE(fs::exists(content.Path() / "out"));
}

TEST_F(PackCommand, HelpExplainsTheContentFolder) {
    // Help goes to standard output with status 0, although neither folder is given.
    auto r = RunProcess(LumberaExe().string(), {"pack", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* m : {"CONTENT_DIR", "OUT_DIR", "bundle.deps", "StreamingAssets", ".template.json"}) {
        EXPECT_NE(r.out.find(m), std::string::npos) << m;
    }
}

TEST_F(PackCommand, TheHelloExampleContentPacks) {
    auto r = RunProcess(LumberaExe().string(),
                        {"pack", (SourceDir() / "examples/hello/content").string(), out.Path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    BundleManifestData expected;
    // The full list in name order, so a folder added to the example's content has to be added here
    // as well.
    expected.bundles = {
        {"common", {}}, {"music/bgm", {}}, {"music/sfx_ui_button_in", {}}, {"sea", {}}, {"ui/hellowindow", {"common"}}};
    EXPECT_EQ(Manifest(out.Path()), expected);
}

} // namespace
