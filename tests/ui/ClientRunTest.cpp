/*
 * Runs the real client as a separate process on a package that holds one Lua script, and judges
 * the first scene by what that script prints.
 */
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace lumbera::test;

namespace {

// The client itself, on a package of scripts only: the first scene brings the canvas and its layers.
TEST(ClientRun, FirstSceneHasTheCanvasAndItsLayers) {
    TempDir package;
    TempDir data;
    package.Write("Resources/Lua/Main.lua", R"(
        function Main()
          local w = WindowMgr.Instance
          local layers = {}
          for _, name in ipairs({ "SceneUI", "WindowUI", "WarningUI", "BannerUI", "LoadingUI" }) do
            layers[#layers + 1] = w.UIMain.transform:Find(name) and name or "missing"
          end
          print(w.CanvasTrans.gameObject.name .. "/" .. w.UIMain.gameObject.name .. ":" .. table.concat(layers, ","))
        end
    )");
    // The run ends by itself after two frames of fixed length.
    auto r = RunProcess(LumberaExe().string(), {"run", package.Path().string(), "--data-dir", data.Path().string(),
                                                "--frames", "2", "--fixed-dt", "0.02"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A layer that is not found prints as "missing" in its place, so a failure shows which one is
    // absent.
    EXPECT_NE(r.out.find("Canvas/Main:SceneUI,WindowUI,WarningUI,BannerUI,LoadingUI\n"), std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.err.find("UIRoot not found"), std::string::npos) << r.err;
}

} // namespace
