// Custom UI graphics drawn headless through the canvas drawer: where their triangles land, when their geometry is
// filled again, how masks, siblings and the pointer hit test treat them, and the geometry they refuse.
#include "engine/ui/MeshGraphic.h"
#include "engine/CanvasDrawFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

using test::Rgba;

using test::pixel::kBlack;
using test::pixel::kBlue;
using test::pixel::kGreen;
using test::pixel::kRed;
const glm::vec4 kRedV{1, 0, 0, 1}, kGreenV{0, 1, 0, 1}, kBlueV{0, 0, 1, 1};

// A custom graphic that fills whatever vertices and indices it holds (or refuses with a reason).
class Shape : public MeshGraphic {
    LUMBERA_TYPE(Shape, MeshGraphic)
public:
    using MeshGraphic::MeshGraphic;
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::string refusal;

protected:
    bool PopulateMesh(UiMesh& mesh, const Rect& /*rect*/, std::string& why) override {
        if (!refusal.empty()) {
            why = refusal;
            return false;
        }
        mesh.vertices = vertices;
        mesh.indices = indices;
        return true;
    }
};

// The lower-left half of a side x side square (corners at the pivot, right and up), in one colour.
void Triangle(Shape& s, float side, glm::vec4 color) {
    s.vertices = {{{0, 0}, color, {}}, {{side, 0}, color, {}}, {{0, side}, color, {}}};
    s.indices = {0, 1, 2};
}

// The whole side x side square, its left corners in one colour and its right ones in another.
void Quad(Shape& s, float side, glm::vec4 left, glm::vec4 right) {
    s.vertices = {{{0, 0}, left, {}}, {{0, side}, left, {}}, {{side, side}, right, {}}, {{side, 0}, right, {}}};
    s.indices = {0, 1, 2, 0, 2, 3};
}

class MeshGraphicTest : public test::CanvasDrawFixture {
protected:
    // A shape on a 100 x 100 box with its lower-left corner at (x, y).
    Shape* ShapeBox(const std::string& name, SceneObject* parent, float x, float y, float side = 100) {
        return Box(name, parent, x, y, side, side)->AddComponent<Shape>();
    }
};

TEST_F(MeshGraphicTest, ItsVertexColoursDrawWhereItsTrianglesAre) {
    Shape* shape = ShapeBox("Mesh", canvasObject, 100, 100);
    Triangle(*shape, 100, kRedV);
    Draw();
    EXPECT_EQ(At(105, 105), kRed);
    EXPECT_EQ(At(190, 105), kRed);
    EXPECT_EQ(At(105, 190), kRed);
    EXPECT_EQ(At(190, 190), kBlack); // the upper-right half of its rectangle has no triangle
    EXPECT_EQ(At(99, 105), kBlack);
    EXPECT_NEAR(LitIn().count, 100 * 100 / 2, 150);
    EXPECT_EQ(LitInsideOutside(100, 100, 200, 200).second, 0);

    // Colours run between the vertices; the graphic's own colour does not tint them.
    shape->SetColor({0.2f, 0.2f, 0.2f, 1});
    Quad(*shape, 100, kRedV, kBlueV);
    shape->MarkGeometryDirty();
    Draw();
    EXPECT_EQ(LitInsideOutside(100, 100, 200, 200), std::make_pair(100 * 100, 0));
    const Rgba nearLeft = At(101, 150), middle = At(150, 150), nearRight = At(198, 150);
    EXPECT_GT(nearLeft[0], 245);
    EXPECT_LT(nearLeft[2], 10);
    EXPECT_NEAR(middle[0], 128, 4);
    EXPECT_NEAR(middle[2], 128, 4);
    EXPECT_EQ(middle[1], 0);
    EXPECT_LT(nearRight[0], 10);
    EXPECT_GT(nearRight[2], 245);
}

// It keeps the geometry it filled until marked dirty (or given another rectangle); drawing alone never refills.
TEST_F(MeshGraphicTest, ItRefillsOnlyWhenMarkedDirtyOrResized) {
    Shape* shape = ShapeBox("Mesh", canvasObject, 100, 100);
    Quad(*shape, 100, kRedV, kRedV);
    Draw();
    Draw();
    EXPECT_EQ(At(150, 150), kRed);
    EXPECT_EQ(shape->Rebuilds(), 1);

    Quad(*shape, 100, kGreenV, kGreenV); // changed without marking it dirty: the old geometry stays
    Draw();
    EXPECT_EQ(At(150, 150), kRed);
    EXPECT_EQ(shape->Rebuilds(), 1);

    shape->MarkGeometryDirty();
    Draw();
    EXPECT_EQ(At(150, 150), kGreen);
    EXPECT_EQ(shape->Rebuilds(), 2);

    Quad(*shape, 100, kBlueV, kBlueV);
    RectOf(&shape->GetSceneObject())->SetSizeDelta({120, 100}); // another rectangle: filled again
    Draw();
    EXPECT_EQ(At(150, 150), kBlue);
    EXPECT_EQ(shape->Rebuilds(), 3);
    RectOf(&shape->GetSceneObject())->SetAnchoredPosition({300, 300}); // moved, same rectangle: not refilled
    Draw();
    EXPECT_EQ(At(350, 350), kBlue);
    EXPECT_EQ(At(150, 150), kBlack);
    EXPECT_EQ(shape->Rebuilds(), 3);
}

// Either kind of mask above it cuts its triangles to the mask's rectangle.
TEST_F(MeshGraphicTest, AMaskAboveItClipsItsTriangles) {
    for (bool graphicMask : {false, true}) {
        SCOPED_TRACE(graphicMask ? "Mask" : "RectMask");
        SceneObject* mask = Box("Mask", canvasObject, 120, 120, 50, 50);
        if (graphicMask) {
            mask->AddComponent<Image>();
            mask->AddComponent<Mask>()->SetShowMaskGraphic(false);
        } else {
            mask->AddComponent<RectMask>();
        }
        Quad(*ShapeBox("Mesh", mask, -20, -20, 200), 200, kRedV, kRedV);
        Draw();
        EXPECT_EQ(LitInsideOutside(120, 120, 170, 170), std::make_pair(50 * 50, 0));
        EXPECT_EQ(At(120, 120), kRed);
        EXPECT_EQ(At(169, 169), kRed);
        engine.DestroyImmediate(mask);
    }
}

// It draws in sibling order, and where it has no triangles what lies under it shows (it hides nothing).
TEST_F(MeshGraphicTest, ItDrawsInSiblingOrderAndHidesNothingOutsideItsTriangles) {
    Colored(ImageBox("Under", canvasObject, 100, 100, 100, 100), {0, 0, 1, 1});
    Triangle(*ShapeBox("Mesh", canvasObject, 100, 100), 100, kRedV);
    Colored(ImageBox("Over", canvasObject, 100, 100, 20, 20), {0, 1, 0, 1});
    Draw();
    EXPECT_EQ(At(110, 110), kGreen); // the later sibling over its triangle
    EXPECT_EQ(At(150, 110), kRed);   // its triangle over the earlier sibling
    EXPECT_EQ(At(190, 190), kBlue);  // the earlier sibling where it has no triangle
    EXPECT_EQ(At(105, 195), kBlue);  // likewise, up along its rectangle's left side
    EXPECT_EQ(At(195, 105), kBlue);
}

// The hit test takes its whole rectangle, triangles or not, as for any graphic; off as a target, it lets
// the pointer through to what lies under it.
TEST_F(MeshGraphicTest, ThePointerHitsItsWholeRectangle) {
    ImageBox("Under", canvasObject, 0, 0, 400, 400);
    Shape* shape = ShapeBox("Mesh", canvasObject, 100, 100);
    Triangle(*shape, 100, kRedV);
    struct Case {
        float x, y;
        const char* hit;
    };
    const std::vector<Case> cases = {
        {110, 110, "Mesh"},  {190, 190, "Mesh"}, {199, 199, "Mesh"},
        {201, 150, "Under"}, {99, 150, "Under"}, {500, 500, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.x, c.y), c.hit) << c.x << "," << c.y;
    shape->SetRaycastTarget(false);
    EXPECT_EQ(HitName(110, 110), "Under");
}

// Geometry it cannot draw is refused whole, with one line naming the graphic, its object and why; the frame
// still draws, and the graphic draws again once it is given good geometry.
TEST_F(MeshGraphicTest, BadGeometryIsRefusedWithOneLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const glm::vec4 r = kRedV;
    struct Case {
        const char* what;
        std::vector<UiVertex> vertices;
        std::vector<uint32_t> indices;
        std::string refusal;
        std::string line; // the error line, or empty when there is nothing to refuse
    };
    const std::vector<Case> cases = {
        {"an index past the vertices",
         {{{0, 0}, r, {}}, {{100, 0}, r, {}}, {{0, 100}, r, {}}},
         {0, 1, 3},
         "",
         "index 3 past its 3 vertices"},
        {"indices not three per triangle",
         {{{0, 0}, r, {}}, {{100, 0}, r, {}}, {{0, 100}, r, {}}},
         {0, 1, 2, 0},
         "",
         "4 indices, not three per triangle"},
        {"a NaN position",
         {{{0, 0}, r, {}}, {{nan, 0}, r, {}}, {{0, 100}, r, {}}},
         {0, 1, 2},
         "",
         "vertex 1 has a position that is not a finite number"},
        {"an infinite position",
         {{{0, 0}, r, {}}, {{100, 0}, r, {}}, {{0, -inf}, r, {}}},
         {0, 1, 2},
         "",
         "vertex 2 has a position that is not a finite number"},
        {"a NaN colour",
         {{{0, 0}, {nan, 0, 0, 1}, {}}, {{100, 0}, r, {}}, {{0, 100}, r, {}}},
         {0, 1, 2},
         "",
         "vertex 0 has a colour that is not a finite number"},
        {"a NaN uv",
         {{{0, 0}, r, {}}, {{100, 0}, r, {nan, 0}}, {{0, 100}, r, {}}},
         {0, 1, 2},
         "",
         "vertex 1 has a uv that is not a finite number"},
        {"a refusal of its own", {}, {}, "no values yet", "no values yet"},
        {"nothing at all", {}, {}, "", ""},
        {"vertices without triangles", {{{0, 0}, r, {}}, {{100, 0}, r, {}}}, {}, "", ""},
    };
    Shape* shape = ShapeBox("Mesh", canvasObject, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shape->vertices = c.vertices;
        shape->indices = c.indices;
        shape->refusal = c.refusal;
        shape->MarkGeometryDirty();
        LogCapture log(engine.GetLog());
        Draw();
        EXPECT_EQ(LitIn().count, 0);
        EXPECT_TRUE(shape->Mesh().indices.empty());
        if (c.line.empty()) {
            EXPECT_TRUE(log.Entries().empty());
        } else {
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
            EXPECT_EQ(log.Entries()[0].text, "Shape on 'Mesh' cannot draw: " + c.line);
        }
        Draw(); // refused once: not again every frame
        EXPECT_EQ(log.Entries().size(), c.line.empty() ? 0u : 1u);
    }
    shape->refusal.clear();
    Triangle(*shape, 100, kRedV);
    shape->MarkGeometryDirty();
    Draw();
    EXPECT_EQ(At(110, 110), kRed);
}

} // namespace
