// The ease curves: their ends, their shapes at a known point (which also pins each name to its curve), and
// the overshoot of the back curves that the message box's pop relies on.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace lumbera {
namespace {

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndIsFoundByItsName) {
    // The cast relies on the enum values running from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        const std::string name(EaseName(ease));
        // The ends are compared exactly, so that a tween can land on its end value without
        // rounding. The usual exponential formula gives 1/1024 at 0, so such a curve needs its
        // ends handled apart. Times outside [0, 1] hold the nearer end.
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << name;
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << name;
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << name << " before the start";
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << name << " past the end";
        EXPECT_EQ(EaseFromName(name), ease);
    }
    // An unknown or empty name gives nullopt and not the default curve, which leaves the fallback
    // to the caller.
    EXPECT_EQ(EaseFromName("outBack"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, CurvesHaveTheirShapeHalfway) {
    // The back-in formula at t = 0.5, which comes to about -0.0877: the curve is still below its
    // start halfway through.
    const float backIn = 0.25f * (2.70158f * 0.5f - 1.70158f);
    // An out curve mirrors its in curve, so OutQuad at 0.5 is 1 - 0.25. The in-out powers are
    // sampled at 0.25 because they all pass 0.5 at the middle; there InOutQuad gives half of
    // InQuad(0.5), 0.125. OutBounce comes to 0.015625 + 0.75 = 0.765625.
    const struct {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, backIn},
        {Ease::OutBack, 0.5f, 1.0f - backIn},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
        {Ease::InBounce, 0.5f, 1.0f - (7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f)},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4) << EaseName(c.ease) << " at " << c.t;
}

// The back-out curve passes 1 before it settles (the message box's scale overshoots); back-in first dips
// below 0; the plain curves stay within [0, 1] and only rise.
TEST(Ease, BackCurvesOvershootAndPlainOnesDoNot) {
    // Samples 101 points. The bounds start at 0, so lo shows how far a curve dips below 0 and
    // can't be above it. The small allowance keeps rounding on flat stretches from counting as a
    // fall.
    auto extremes = [](Ease ease) {
        float lo = 0, hi = 0, previous = 0;
        bool rising = true;
        for (int i = 0; i <= 100; ++i) {
            const float v = EaseValue(ease, i / 100.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            rising = rising && v >= previous - 1e-6f;
            previous = v;
        }
        return std::tuple{lo, hi, rising};
    };
    // With the constant 1.70158 the overshoot peaks at about 0.1, so 1.09 leaves room for a peak
    // that falls between two samples.
    EXPECT_GT(std::get<1>(extremes(Ease::OutBack)), 1.09f);
    EXPECT_FALSE(std::get<2>(extremes(Ease::OutBack))) << "it settles back to 1";
    EXPECT_LT(std::get<0>(extremes(Ease::InBack)), -0.09f);
    EXPECT_GT(std::get<1>(extremes(Ease::OutElastic)), 1.0f);
    for (Ease plain : {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutSine, Ease::InExpo, Ease::OutCirc}) {
        auto [lo, hi, rising] = extremes(plain);
        EXPECT_GE(lo, 0.0f) << EaseName(plain);
        EXPECT_LE(hi, 1.0f) << EaseName(plain);
        EXPECT_TRUE(rising) << EaseName(plain);
    }
}

} // namespace
} // namespace lumbera
