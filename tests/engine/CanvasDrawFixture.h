#pragma once

#include "engine/PixelColours.h"

#include "UiFixture.h"
#include "backends/Gles3RenderDevice.h"
#include "engine/draw/CanvasDrawer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

namespace lumbera::test {

inline const RgbaColor kClearBlack{0, 0, 0, 1};

// Lit pixels of a frame inside a rectangle, and their bounds.
struct Lit {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive bounds; x1 < x0 when none
    int Width() const { return x1 >= x0 ? x1 - x0 + 1 : 0; }
    int Height() const { return y1 >= y0 ? y1 - y0 + 1 : 0; }
};

// The UI scene drawn through the drawer on the headless device, read back per pixel from the bottom-left.
class CanvasDrawFixture : public UiFixture {
protected:
    void SetUp() override {
        std::string why;
        device = OpenHeadlessRenderDevice(720, 1280, why);
        if (!device) GTEST_SKIP() << "no headless drawing here: " << why;
        drawer = std::make_unique<CanvasDrawer>(*device);
    }
    void Draw() { DrawWith(*drawer); }
    void DrawWith(CanvasDrawer& with) {
        std::string why;
        ASSERT_TRUE(with.DrawFrame(UiSystem::Of(engine).BuildDrawList(), 720, 1280, kClearBlack, why)) << why;
        frame = device->ReadPixels();
    }
    Rgba At(int x, int y) const {
        const uint8_t* p = frame.rgba.data() + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static bool IsLit(const Rgba& p) { return p[0] + p[1] + p[2] > 0; }
    Image* Colored(SceneObject* o, glm::vec4 color) {
        auto* image = o->GetComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Lit pixels in [x0, x1) x [y0, y1) (the whole frame by default).
    Lit LitIn(int x0 = 0, int y0 = 0, int x1 = 720, int y1 = 1280) const {
        Lit lit;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!IsLit(At(x, y))) continue;
                ++lit.count;
                lit.x0 = std::min(lit.x0, x);
                lit.x1 = std::max(lit.x1, x);
                lit.y0 = std::min(lit.y0, y);
                lit.y1 = std::max(lit.y1, y);
            }
        return lit;
    }
    // Lit pixels inside and outside the rectangle [x0, x1) x [y0, y1).
    std::pair<int, int> LitInsideOutside(int x0, int y0, int x1, int y1) const {
        const int inside = LitIn(x0, y0, x1, y1).count;
        return {inside, LitIn().count - inside};
    }

    std::unique_ptr<IRenderDevice> device;
    std::unique_ptr<CanvasDrawer> drawer;
    PixelImage frame;
};

} // namespace lumbera::test
