// The list the per-frame passes step: order, no doubles, and changes made by the items while they are stepped.
#include "engine/anim/StepList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lumbera {
namespace {

struct StepListItem {
    char name;
    std::function<void()> onStep;
};

std::string Walk(StepList<StepListItem>& list) {
    std::string order;
    list.ForEach([&](StepListItem& item) {
        order += item.name;
        if (item.onStep) item.onStep();
    });
    return order;
}

TEST(StepList, StepsInAddedOrderOnceEachAndTakesChangesDuringAWalkSafely) {
    StepList<StepListItem> list;
    StepListItem a{'a', {}}, b{'b', {}}, c{'c', {}}, d{'d', {}};
    list.Add(a);
    list.Add(b);
    list.Add(a);
    list.Add(c);
    EXPECT_EQ(Walk(list), "abc");

    // b takes out itself and c (not yet stepped) and adds d: c is skipped, d waits for the next walk.
    b.onStep = [&] {
        list.Remove(b);
        list.Remove(c);
        list.Add(d);
    };
    EXPECT_EQ(Walk(list), "ab");
    EXPECT_EQ(list.Size(), 2u) << "the holes are closed when the walk ends";
    EXPECT_EQ(Walk(list), "ad");

    // Taken out before its turn and added again in the same walk: stepped in the next walk, once.
    a.onStep = [&] {
        list.Remove(d);
        list.Add(d);
    };
    EXPECT_EQ(Walk(list), "a");
    a.onStep = {};
    EXPECT_EQ(Walk(list), "ad");
    list.Remove(c);
    list.Remove(a);
    EXPECT_EQ(Walk(list), "d");
}

} // namespace
} // namespace lumbera
