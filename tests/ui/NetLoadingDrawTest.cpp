/*
 * Renders the loading overlay to real pixels and judges it by counting those that are not black.
 * The UI system builds a draw list, the canvas drawer paints it on a headless device, and the
 * pixels read back are counted and can be saved. Where no such device can be opened, the test is
 * skipped.
 */
#include "UiFixture.h"

#include "backends/Gles3RenderDevice.h"
#include "backends/PngJpegImageCodec.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/scene/Screen.h"
#include "engine/ui/UiSystem.h"
#include "ui/UINetLoading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

constexpr int kFrameWidth = 720, kFrameHeight = 1280;

// The shell's overlay drawn headless on a 720 x 1280 screen over a black clear.
class NetLoadingDraw : public UiFixture {
protected:
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(kFrameWidth, kFrameHeight, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        drawer = std::make_unique<CanvasDrawer>(*device);
        engine.Singleton<Screen>().SetSize(kFrameWidth, kFrameHeight);
        Boot();
    }
    // Lit pixels in the frame and in the central 200 x 200 square.
    std::pair<int, int> DrawLit() {
        std::string why;
        EXPECT_TRUE(drawer->DrawFrame(UiSystem::Of(engine).BuildDrawList(), kFrameWidth, kFrameHeight,
                                      RgbaColor{0, 0, 0, 1}, why))
            << why;
        // Kept in the fixture so that Keep can save the picture that was just counted.
        frame = device->ReadPixels();
        int all = 0, centre = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t* p = frame.rgba.data() + (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
                // The clear is black, so a pixel with some colour must come from the overlay;
                // alpha is left out.
                if (p[0] + p[1] + p[2] == 0) continue;
                ++all;
                // The comparison is strict, so columns 261 to 459 and rows 541 to 739 count as the
                // centre.
                if (std::abs(x - kFrameWidth / 2) < 100 && std::abs(y - kFrameHeight / 2) < 100) ++centre;
            }
        return {all, centre};
    }
    // With LUMBERA_SHOT_DIR set, the frame is kept there for a look.
    void Keep(const std::string& name) {
        const char* dir = std::getenv("LUMBERA_SHOT_DIR");
        if (!dir) return;
        ImageEncodeResult png = PngJpegImageCodec().EncodePng(frame);
        ASSERT_TRUE(png.Ok()) << png.error;
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    }

    // The drawer refers to the device. Members are destroyed in reverse order, so the device must
    // stay declared first.
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> drawer;
    PixelImage frame;
};

TEST_F(NetLoadingDraw, TheBlockerIsSeeThroughAndTheSpinnerAppearsInTheCentreAfterTheDelay) {
    UINetLoading::StartLoading(engine);
    // The panel is still waiting out its delay, so a blocker with any visible tint would show up
    // here.
    engine.Step(0.1);
    EXPECT_EQ(DrawLit().first, 0);
    // At 0.6 seconds the half-second delay has passed and the spinner is drawn.
    engine.Step(0.5);
    const auto [all, centre] = DrawLit();
    Keep("net-loading.png");
    EXPECT_GT(centre, 0);
    EXPECT_EQ(all, centre); // nothing outside the panel
    UINetLoading::EndLoading(engine);
    engine.Step(0.02);
    EXPECT_EQ(DrawLit().first, 0);
}

} // namespace
