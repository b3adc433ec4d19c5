#include "ui/RadarChart.h"
#include "backends/Gles3RenderDevice.h"
#include "backends/PngJpegImageCodec.h"
#include "engine/draw/CanvasDrawer.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "script/binding/Binding.h"
#include "script/state/ScriptState.h"
#include "ui/ShellUiComponents.h"
#include "util/PlacementFixture.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace lumbera;

namespace {

using Rgba = std::array<int, 4>;
constexpr float kEdge = 200;
const glm::vec2 kOrigin{100, 100};
// The background corners on the screen (bottom-left, bottom-right, upper-right, top, upper-left: the order of
// the values), and its centre, worked out by hand for a side of 200.
const std::array<glm::vec2, 5> kCorners{
    glm::vec2{100, 100}, {300, 100}, {361.80f, 290.21f}, {200, 407.77f}, {38.20f, 290.21f}};
const glm::vec2 kCentre{200, 237.64f};
const glm::vec4 kGray{0.25f, 0.25f, 0.25f, 1}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// A radar chart of side 200 with its bottom-left corner at (100, 100) on a 720 x 1280 screen, a gray background
// and a value chart blending from red at the bottom to blue at the top, drawn headless.
class RadarChartTest : public test::PlacementFixture {
protected:
    void SetUp() override {
        RegisterShellUiComponents(engine.ComponentTypes());
        RectTransform* r = UiBox("Chart", kOrigin.x, kOrigin.y, 400, 400);
        r->SetPivot({0, 0});
        r->SetAnchoredPosition(kOrigin);
        chartObject = &r->GetSceneObject();
        chart = chartObject->AddComponent<RadarChart>();
        chart->SetEdges(kEdge);
        chart->SetColor(kGray);
        SceneObject* v = engine.CreateObject("Values", chartObject);
        auto* vr = v->AddComponent<RectTransform>();
        vr->SetAnchorMin({0, 0});
        vr->SetAnchorMax({1, 1});
        vr->SetSizeDelta({0, 0});
        vr->SetAnchoredPosition({0, 0}); // the object's plain placement at (0, 0) became an offset from the centre
        sub = v->AddComponent<SubRadarChart>();
        sub->bottomColor = kRed;
        sub->topColor = kBlue;
        chart->vertPosList.subRaderChart = Ref<SubRadarChart>(sub);
        script::PushObject(State()->L(), chartObject);
        lua_setglobal(State()->L(), "chart");
        std::string why;
        device = OpenHeadlessRenderDevice(720, 1280, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        drawer = std::make_unique<CanvasDrawer>(*device);
    }
    void Draw() {
        engine.Step(0.02);
        std::string why;
        ASSERT_TRUE(drawer->DrawFrame(UiSystem::Of(engine).BuildDrawList(), 720, 1280, {0, 0, 0, 1}, why)) << why;
        frame = device->ReadPixels();
    }
    Rgba At(glm::vec2 p) const {
        const int x = int(p.x), y = int(p.y);
        const uint8_t* px = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {px[0], px[1], px[2], px[3]};
    }
    // The point a fraction of the way from the centre to a corner, moved by pixels along that line.
    static glm::vec2 Along(size_t corner, float fraction, float pixels) {
        const glm::vec2 d = kCorners[corner] - kCentre;
        return kCentre + d * fraction + glm::normalize(d) * pixels;
    }
    static Rgba Expected(glm::vec4 c) {
        return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f)};
    }
    static bool Close(const Rgba& a, const Rgba& b, int by = 4) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > by) return false;
        return true;
    }
    void Keep(const std::string& path) {
        const char* dir = std::getenv("LUMBERA_SHOT_DIR");
        if (!dir) return;
        ImageEncodeResult png = PngJpegImageCodec().EncodePng(frame);
        ASSERT_TRUE(png.Ok()) << png.error;
        std::ofstream(std::string(dir) + "/" + path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    }

    SceneObject* chartObject = nullptr;
    RadarChart* chart = nullptr;
    SubRadarChart* sub = nullptr;
    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> drawer;
    PixelImage frame;
};

// Each corner of the value polygon lies on its axis at its value: just inside it the gradient shows, just
// past it the gray background (inside the pentagon) or nothing (outside it).
TEST_F(RadarChartTest, TheValuePolygonsCornersLieOnTheAxesAtTheValues) {
    struct Case {
        const char* what;
        std::array<float, 5> values;
    };
    const Case cases[] = {
        {"mixed values", {0.9f, 0.3f, 0.6f, 0.8f, 0.5f}},
        {"all at the maximum", {1, 1, 1, 1, 1}},
        {"one above the maximum reaches outside", {1.2f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& v = c.values;
        ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, " + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                          std::to_string(v[2]) + ", " + std::to_string(v[3]) + ", " + std::to_string(v[4]) + ")"),
                  "");
        Draw();
        if (c.values[0] == 0.9f) Keep("widget-radar.png");
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const Rgba inside = At(Along(i, v[i], -4)), past = At(Along(i, v[i], 4));
            EXPECT_GT(inside[0] + inside[2], 100) << "the gradient just inside the corner";
            EXPECT_TRUE(Close(past, v[i] < 1 ? Expected(kGray) : Rgba{0, 0, 0, 255}))
                << past[0] << "," << past[1] << "," << past[2];
        }
    }
}

// The fill blends by height: red at the bottom, blue at the top, the centre at 0.447 of the way.
TEST_F(RadarChartTest, TheFillBlendsFromTheBottomColourToTheTopColourByHeight) {
    ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, 1, 1, 1, 1, 1)"), "");
    Draw();
    Keep("widget-radar-full.png"); // every value at the maximum
    const float t = 0.44721362f;
    EXPECT_TRUE(Close(At(kCentre), Expected(glm::mix(kRed, kBlue, t)), 6));
    EXPECT_TRUE(Close(At(Along(0, 1, -3)), Expected(kRed), 12));
    EXPECT_TRUE(Close(At(Along(3, 1, -3)), Expected(kBlue), 12));
    EXPECT_TRUE(Close(At({kCentre.x, 170}), Expected(glm::mix(kRed, kBlue, (170 - 100) / 307.77f)), 6));
}

// All values 0 collapse the polygon to the centre: only the background shows.
TEST_F(RadarChartTest, ValuesOfZeroLeaveOnlyTheBackground) {
    ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, 0, 0, 0, 0, 0)"), "");
    Draw();
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(Close(At(Along(i, 0.5f, 0)), Expected(kGray)));
    EXPECT_TRUE(Close(At(Along(0, 0, 2)), Expected(kGray)));
    EXPECT_TRUE(Close(At(Along(0, 1, 3)), Rgba{0, 0, 0, 255}));
    for (const glm::vec4& c : sub->vertColor)
        EXPECT_TRUE(Close(Expected(c), Expected(glm::mix(kRed, kBlue, 0.44721362f)), 1));
}

// Values stored before the chart starts (as a template's fields are) show from its first frame, without a call.
TEST_F(RadarChartTest, ValuesGivenBeforeTheStartShowFromTheFirstFrame) {
    chart->vertPosList.SetSubRadarData(0.5f, 0.5f, 0.5f, 0.9f, 0.5f);
    Draw();
    EXPECT_GT(At(Along(3, 0.9f, -4))[2], 100) << "the gradient near the top corner";
    EXPECT_TRUE(Close(At(Along(3, 0.9f, 4)), Expected(kGray)));
}

// New values mark the value chart dirty and the next frame draws them; frames without a change fill nothing.
TEST_F(RadarChartTest, ANewValueRedrawsTheValueChartOnce) {
    ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, 0.2, 0.2, 0.2, 0.2, 0.2)"), "");
    Draw();
    const int before = sub->Rebuilds();
    Draw();
    EXPECT_EQ(sub->Rebuilds(), before);
    EXPECT_TRUE(Close(At(Along(3, 0.6f, 0)), Expected(kGray)));
    ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, 0.2, 0.2, 0.2, 0.9, 0.2)"), "");
    EXPECT_TRUE(sub->GeometryDirty());
    Draw();
    EXPECT_EQ(sub->Rebuilds(), before + 1);
    EXPECT_GT(At(Along(3, 0.6f, 0))[2], 100);
}

// The hexagon is not drawn: the background reports it and leaves its geometry empty, the value chart draws
// nothing; a wrong count of values and a missing chart are errors to the caller.
TEST_F(RadarChartTest, UnsupportedShapesAndBadCallsDrawNothingAndSayWhy) {
    ASSERT_EQ(ErrorOf("GameUtils.SetRadar(chart, 1, 1, 1, 1, 1)"), "");
    chart->SetShadeType(ShadeType::Hexagon);
    sub->shadeType = ShadeType::Hexagon;
    sub->MarkGeometryDirty();
    LogCapture log(engine.GetLog());
    Draw();
    EXPECT_TRUE(chart->Mesh().vertices.empty());
    EXPECT_TRUE(sub->Mesh().vertices.empty());
    EXPECT_TRUE(Close(At(kCentre), Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(log.Contains("RadarChart on 'Chart' cannot draw: the Hexagon shape is not implemented"));

    const std::array<float, 4> four{1, 1, 1, 1};
    EXPECT_THROW(sub->SetRadarVertext(four, kEdge), std::invalid_argument);
    EXPECT_NE(ErrorOf("GameUtils.SetRadar(nil, 1, 1, 1, 1, 1)"), "");
    script::PushObject(State()->L(), &sub->GetSceneObject());
    lua_setglobal(State()->L(), "plain");
    EXPECT_NE(ErrorOf("GameUtils.SetRadar(plain, 1, 1, 1, 1, 1)").find("'Values' has no RadarChart"),
              std::string::npos);
}

} // namespace
