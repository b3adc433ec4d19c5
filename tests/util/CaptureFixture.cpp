/*
 * Builds a scene of flat coloured boxes whose pixels tests can predict, and reads single pixels
 * back from captured images. SetUp wires the codec and sizes the screen, then creates the boxes
 * and steps the engine, and only then makes the screenshots object and tries one read. TearDown
 * undoes the screen wiring.
 */
#include "util/CaptureFixture.h"

#include "core/GameMgr.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

namespace lumbera::test {

Rgba PixelFromBottom(const PixelImage& image, int x, int y) {
    // Rows are stored top first with four bytes a pixel, so in a 40-row image y = 0 reads row 39.
    // x and y must lie inside the image, as nothing checks them.
    const uint8_t* p = image.rgba.data() + (size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

namespace {

void ColouredBox(Engine& engine, SceneObject* parent, float x, float y, float w, float h, glm::vec4 colour) {
    SceneObject* o = engine.CreateObject("Box", parent);
    auto* r = o->AddComponent<RectTransform>();
    // With anchors and pivot all at the parent's lower-left corner, the anchored position is the
    // box's own lower-left corner.
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta({w, h});
    r->SetAnchoredPosition({x, y});
    o->AddComponent<Image>()->SetColor(colour);
}

} // namespace

void CaptureFixture::SetUp() {
    RegisterUiComponents(engine.ComponentTypes());
    engine.GetServices().imageCodec.Wire(codec);
    engine.Singleton<Screen>().SetSize(720, 1280);
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    ColouredBox(engine, canvas, 100, 200, 40, 20, {1, 0, 0, 1});
    ColouredBox(engine, canvas, 100, 220, 40, 20, {0, 0, 1, 1});
    ColouredBox(engine, canvas, 140, 200, 20, 40, {0, 1, 0, 1});
    ColouredBox(engine, canvas, 0, 0, 20, 20, {1, 1, 0, 1});
    ColouredBox(engine, canvas, 700, 1260, 20, 20, {1, 1, 0, 1});
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    engine.Step(0.02); // starts the script host
    screenshots = std::make_unique<Screenshots>(engine, RunOptions{});
    std::string why;
    // This trial read decides whether the test can run at all; a skip returns from here.
    if (!screenshots->Read(why).Valid()) GTEST_SKIP() << "no headless drawing here: " << why;
    log.Clear();
}

void CaptureFixture::TearDown() {
    // Unwired before the reset, while the screenshots object still exists.
    engine.GetServices().screenPixels.Unwire();
    screenshots.reset();
}

} // namespace lumbera::test
