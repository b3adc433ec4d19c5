/*
 * Checks a hanging line of points that trails a moving object and is drawn with a sideways sway.
 * The manager creates the points when it starts, each point follows the one above it, and the
 * renderer receives the positions with the sway added. Tests therefore compare two things: where a
 * point is and where it is drawn. Lines are built from Lua or from a template and moved on by
 * fixed frame steps. The curves that shape the sway have a test of their own, without an engine.
 */
#include "UiFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/template/ObjectTemplate.h"
#include "ui/FloatLineManager.h"
#include "ui/FloatLinePoint.h"
#include "ui/LinearCurve.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

// A power of two is exact in binary, so repeated steps add no rounding error. Expected values such
// as 1.75 and 11 * 0.01 / 32 below hold for this step length only.
constexpr double kSwayStep = 1.0 / 32;

// A line made by script on the object "Tassel" at (1, 2, 0), with both sway shapes set.
class FloatLine : public UiFixture {
protected:
    void SetUp() override { Boot(); }

    // `settings` is Lua run after the defaults but before the first step, so it is in place when
    // the line starts. Curves are flat lists of position and value: `ac` rises from 0.1 to 0.3,
    // `ac2` falls from 0.2 to 0 and is given out of order.
    FloatLineManager* MakeLine(const std::string& settings = "") {
        Lua("tassel = SceneObject.New('Tassel'); GameUtils.SetPosition(tassel, 1, 2, 0)\n"
            "tassel:AddComponent('LineRenderer')\n"
            "line = tassel:AddComponent('FloatLineManager')\n"
            "line.ac = {0, 0.1, 1, 0.3}; line.ac2 = {1, 0, 0, 0.2}\n" +
            settings);
        // Finds the line by name, so a test that makes several destroys the earlier one first.
        FloatLineManager* line = engine.Find("Tassel")->GetComponent<FloatLineManager>();
        // This step creates the points and already runs one update, so the blend has moved on when
        // the caller gets the line.
        engine.Step(kSwayStep);
        return line;
    }
    static glm::vec3 PointAt(FloatLineManager& line, size_t k) { return line.objList.at(k)->GetTransform().Position(); }
    // The position given to the renderer, sway included, as opposed to the point's own position.
    static glm::vec3 Drawn(FloatLineManager& line, size_t k) { return line.lr->GetPosition(int(k)); }
};

TEST_F(FloatLine, StartingHangsTwelvePointsAtTheRestDistanceAndDrawsThemSwaying) {
    FloatLineManager* line = MakeLine();
    ASSERT_EQ(line->objList.size(), 12u);
    ASSERT_TRUE(line->lr.Alive());
    EXPECT_EQ(line->lr->PositionCount(), 12);
    // Scripts read the same members the template sets: the renderer, the points and the curves.
    Lua("seen = tostring(line.lr == tassel:GetComponent('LineRenderer')) .. ' ' .. #line.objList .. ' ' .. "
        "line.objList[1].name .. ' ' .. line.pointcount .. ' ' .. #line.ac2");
    // Lua counts from 1, so its first element is the point named "0". The last number is 4 because
    // `ac2` has two keys of two numbers each.
    EXPECT_EQ(Global("seen"), "true 12 0 12 4");
    for (size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        SceneObject& point = *line->objList[k];
        EXPECT_EQ(point.Name(), std::to_string(k));
        EXPECT_EQ(point.Parent(), nullptr) << "at the scene root";
        const FloatLinePoint* follower = point.GetComponent<FloatLinePoint>();
        ASSERT_NE(follower, nullptr);
        EXPECT_EQ(follower->parentObj.Get(), k == 0 ? &line->GetSceneObject() : line->objList[k - 1].Get());
        // Point 0 rests one distance below the object, each later one a distance below the one before.
        EXPECT_NEAR(PointAt(*line, k).y, 2.0f - 0.05f * float(k + 1), 1e-5f);
        EXPECT_NEAR(PointAt(*line, k).x, 1.0f, 1e-6f) << "the sway never moves the points";
    }
    // The line is drawn from the object itself, not from point 0, which hangs at y = 1.95.
    EXPECT_EQ(Drawn(*line, 0), glm::vec3(1, 2, 0));
    bool swayed = false;
    for (size_t k = 1; k < 12; ++k) {
        EXPECT_EQ(Drawn(*line, k).y, PointAt(*line, k).y) << "only x sways";
        const float u = float(k) / 11.0f;
        // The two shapes are weighted by `mixvalue` and `mixvalue - 1`, and the sway may not
        // exceed the sum of their sizes. At the last point u = 1, so `ac` gives 0.3 and `ac2`
        // gives 0; with a blend of 0.0034 the bound is about 0.001 plus the tolerance of 0.001.
        const float bound = std::abs(line->ac.Evaluate(u) * line->mixvalue) +
                            std::abs(line->ac2.Evaluate(u) * (line->mixvalue - 1)) + 1e-3f;
        const float offset = Drawn(*line, k).x - PointAt(*line, k).x;
        EXPECT_LE(std::abs(offset), bound) << k;
        // A line that did not sway at all would pass the bound above, so at least one point has to
        // move visibly.
        swayed = swayed || std::abs(offset) > 1e-3f;
    }
    EXPECT_TRUE(swayed) << "links at rest sway fully";
}

TEST_F(FloatLine, TheStartPhaseIsReducedBy360KeepingItsSign) {
    // Whole turns are taken off towards zero: 725 - 720 = 5 and -725 + 720 = -5, not 355.
    const struct { float given, reduced; } cases[] = {{725, 5}, {-725, -5}, {359.5f, 359.5f}, {720, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        FloatLineManager* line = MakeLine("line.startPhase = " + std::to_string(c.given));
        EXPECT_FLOAT_EQ(line->startPhase, c.reduced);
        engine.Destroy(&line->GetSceneObject());
        engine.Step(kSwayStep);
    }
}

TEST_F(FloatLine, MovedObjectIsTrailedByThePointsWhichSettleAgain) {
    FloatLineManager* line = MakeLine();
    Lua("GameUtils.SetPosition(tassel, 2, 2, 0)");
    engine.Step(kSwayStep);
    // The object moved from x = 1 to x = 2, so three quarters of the gap puts the first point at
    // 1.75.
    EXPECT_FLOAT_EQ(PointAt(*line, 0).x, 1.75f) << "three quarters of the gap in one frame";
    for (int i = 0; i < 3; ++i) engine.Step(kSwayStep);
    for (size_t k = 1; k < 12; ++k)
        EXPECT_LT(PointAt(*line, k).x, PointAt(*line, k - 1).x) << "lags more down the line";
    // The drawn start sits on the object without any lag, while the points are still catching up.
    EXPECT_EQ(Drawn(*line, 0).x, 2.0f);
    for (int i = 0; i < 80; ++i) engine.Step(kSwayStep);
    for (size_t k = 0; k < 12; ++k) {
        EXPECT_NEAR(PointAt(*line, k).x, 2.0f, 1e-4f) << k;
        EXPECT_NEAR(PointAt(*line, k).y, 2.0f - 0.05f * float(k + 1), 1e-4f) << k;
    }
}

TEST_F(FloatLine, AStretchedLinkDrawsWithoutSway) {
    // At 0.5 both shapes carry equal weight, so neither end of the blend hides the sway.
    FloatLineManager* line = MakeLine("line.mixvalue = 0.5");
    // Held in place, so the links keep the lengths set here.
    for (const Ref<SceneObject>& p : line->objList) p->GetComponent<FloatLinePoint>()->SetEnabled(false);
    // The limit for a stretched link lies between 0.002 and 0.02 beyond rest. Rows must be in
    // rising order of `link`, since the loop below walks them with a single cursor.
    const struct {
        size_t link;
        float beyondRest;
        bool sways;
    } cases[] = {{3, 0.02f, false}, {5, 0.5f, false}, {8, 0.0f, true}, {10, 0.002f, true}};
    // The links of the cases stretch by moving their points (and all below) down.
    float y = PointAt(*line, 0).y;
    size_t next = 0;
    for (size_t k = 1; k < 12; ++k) {
        float extra = 0;
        // Takes the next case when its link comes up: link 3 becomes 0.05 + 0.02 = 0.07 long.
        // Because `y` carries on, everything below shifts too and the other links keep their rest
        // length.
        if (next < std::size(cases) && cases[next].link == k) extra = cases[next++].beyondRest;
        y -= 0.05f + extra;
        line->objList[k]->GetTransform().SetPosition({1.0f, y, 0.0f});
    }
    engine.Step(kSwayStep);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const float offset = Drawn(*line, c.link).x - PointAt(*line, c.link).x;
        if (c.sways)
            EXPECT_GT(std::abs(offset), 1e-4f);
        else
            EXPECT_EQ(offset, 0.0f);
    }
}

TEST_F(FloatLine, TheBlendRisesOncePerPointAndTurnsBackPastEitherEnd) {
    FloatLineManager* line = MakeLine();
    // Of the 12 points the first is drawn without sway, so the blend rises 11 times in the
    // starting step: 11 * 0.01 / 32 = 0.0034.
    EXPECT_NEAR(line->mixvalue, 11 * 0.01 * kSwayStep, 1e-7);
    EXPECT_EQ(line->mixDir, 1.0f);

    // Above 1 the blend must turn down and draw a speed from 0.01 up to 0.03; below 0 it must turn
    // up and draw one from 0.005 up to 0.01.
    const struct {
        float from;
        float dir;
        double minSpeed, maxSpeed;
    } cases[] = {{1.001f, -1, 0.01, 0.03}, {-0.001f, 1, 0.005, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        line->mixvalue = c.from;
        // Starts out heading the wrong way, so that only a real turn satisfies the check.
        line->mixDir = -c.dir;
        engine.Step(kSwayStep);
        EXPECT_EQ(line->mixDir, c.dir);
        EXPECT_GE(line->mixSpeed, c.minSpeed);
        EXPECT_LT(line->mixSpeed, c.maxSpeed);
    }
}

TEST_F(FloatLine, ASeededRunSwaysTheSameWayAgain) {
    // The blend starts past its top so every run draws new drift speeds at once.
    auto run = [this](uint64_t seed) {
        // Seeded before the line is made, because its very first step already draws a random
        // speed.
        engine.GetRandom().Seed(seed);
        FloatLineManager* line = MakeLine("line.mixvalue = 1.2; line.Anispeed = 40");
        std::vector<float> trace;
        for (int frame = 0; frame < 40; ++frame) {
            // Pushes the blend below 0, so the trace also covers a draw at the lower end.
            if (frame == 10) line->mixvalue = -0.2f;
            engine.Step(kSwayStep);
            trace.push_back(line->mixSpeed);
            for (size_t k = 0; k < 12; ++k) trace.push_back(Drawn(*line, k).x);
        }
        engine.Destroy(&line->GetSceneObject());
        // With 12 points, 14 frames clear the whole line before the next run builds its own.
        for (int i = 0; i < 14; ++i) engine.Step(kSwayStep); // the points go one link a frame
        return trace;
    };
    const std::vector<float> first = run(42);
    // The engine's clock has gone on since the first run, so equal traces also show that the sway
    // does not depend on when the line was made.
    EXPECT_EQ(run(42), first);
    EXPECT_NE(run(43), first);
}

TEST_F(FloatLine, PointsGoOnceTheObjectAboveThemIsGone) {
    FloatLineManager* line = MakeLine();
    // A copy, because the manager and its list go with the object destroyed next.
    std::vector<Ref<SceneObject>> points = line->objList;
    engine.Destroy(&line->GetSceneObject());
    for (int i = 0; i < 14; ++i) engine.Step(kSwayStep);
    for (const Ref<SceneObject>& p : points) EXPECT_FALSE(p.Alive());
    EXPECT_EQ(engine.FindByName("0"), nullptr);
}

TEST_F(FloatLine, TemplateSetsTheFieldsAndRefusesACurveThatIsNoPairs) {
    const char* json = R"({
      "name": "Tassel",
      "components": [
        { "type": "LineRenderer", "fields": {} },
        { "type": "FloatLineManager",
          "fields": { "pointcount": 4, "Anispeed": 7, "ani_offset": 0.5,
                      "ac": [1, 0.4, 0, 0], "ac2": [0, 1, 2] } } ]
    })";
    std::string error;
    ObjectTemplate* t = ObjectTemplate::Parse(engine, "Tassel", "test template", json, error);
    ASSERT_NE(t, nullptr) << error;
    SceneObject* copy = t->Instantiate(nullptr);
    ASSERT_NE(copy, nullptr);
    auto* line = copy->GetComponent<FloatLineManager>();
    // Keys come back sorted by position, though the template gave the one at 1 first.
    EXPECT_THAT(line->GetAc(), testing::ElementsAre(0, 0, 1, 0.4f));
    // Three numbers do not form pairs. The curve stays empty and a warning is logged, but the
    // other fields are still set and the line still starts.
    EXPECT_TRUE(line->GetAc2().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot set curve 'ac2' of FloatLineManager on 'Tassel'"));
    EXPECT_EQ(line->Anispeed, 7.0f);
    engine.Step(kSwayStep);
    EXPECT_EQ(line->objList.size(), 4u);
    EXPECT_EQ(line->lr->PositionCount(), 4);
}

TEST(LinearCurve, EvaluatesStraightBetweenKeysAndLevelBeyondThem) {
    const auto curve = LinearCurve::FromPairs({1, 0.4, 0, 0, 0.5, 1}); // given out of order
    ASSERT_TRUE(curve);
    // At 0.75 the curve is halfway between (0.5, 1) and (1, 0.4), which gives 0.7. Outside the
    // keys the nearest end value holds, and a position that is not a number gives 0.
    const struct {
        float t, value;
    } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.5f}, {0.5f, 1}, {0.75f, 0.7f}, {1, 0.4f}, {2, 0.4f}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_NEAR(curve->Evaluate(c.t), c.value, 1e-6f) << c.t;
    EXPECT_EQ(LinearCurve().Evaluate(0.5f), 0.0f);
    // An odd count and a value that is not a number both yield no curve, unlike a default one,
    // which evaluates to 0.
    EXPECT_FALSE(LinearCurve::FromPairs({0, 1, 2}));
    EXPECT_FALSE(LinearCurve::FromPairs({0, NAN}));
}

} // namespace
