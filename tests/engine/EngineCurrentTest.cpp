// Engine::Current is the engine of this thread made last that still lives, whatever order engines end in.
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace lumbera;

namespace {

TEST(EngineCurrent, IsTheLastMadeThatStillLivesForEveryOrderOfEnding) {
    // The array starts sorted because next_permutation stops after the last ordering; from {0, 1,
    // 2} the loop visits all six.
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        std::array<std::unique_ptr<Engine>, 3> engines;
        for (auto& e : engines) e = std::make_unique<Engine>();
        EXPECT_EQ(Engine::Current(), engines[2].get());
        for (int ending : order) {
            engines[size_t(ending)].reset();
            Engine* expected = nullptr;
            // Creation order is index order, so the last non-null entry is the newest engine left.
            // For the order {2, 0, 1} that is engine 1 after the first ending, still engine 1
            // after the second, and null after the third.
            for (auto& e : engines)
                if (e) expected = e.get();
            EXPECT_EQ(Engine::Current(), expected);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(EngineCurrent, AnEngineMadeAfterOthersEndedIsCurrentUntilItEnds) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    a.reset(); // out of creation order
    auto c = std::make_unique<Engine>();
    EXPECT_EQ(Engine::Current(), c.get());
    c.reset();
    EXPECT_EQ(Engine::Current(), b.get());
    b.reset();
    EXPECT_EQ(Engine::Current(), nullptr);
    // With no engine left, Current returns null while Running throws.
    EXPECT_THROW(Engine::Running(), std::logic_error);
}

TEST(EngineCurrent, EachThreadHasItsOwn) {
    Engine here;
    bool otherSawItsOwn = false;
    bool otherSawNoneAfter = false;
    std::thread other([&] {
        {
            Engine there;
            otherSawItsOwn = Engine::Current() == &there;
        }
        // The inner block has ended `there` by now, so this must read null even though `here`
        // still lives on the main thread.
        otherSawNoneAfter = Engine::Current() == nullptr;
    });
    // The two flags are plain bools written by the other thread; joining first is what makes
    // reading them below well defined.
    other.join();
    EXPECT_TRUE(otherSawItsOwn);
    EXPECT_TRUE(otherSawNoneAfter);
    EXPECT_EQ(Engine::Current(), &here);
}

} // namespace
