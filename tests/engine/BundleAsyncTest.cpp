/*
 * Tests opening a bundle in the background with a worker pool that runs nothing until told to, so
 * the stages can be checked one at a time. OpenAsync queues the read, RunAll performs it and
 * leaves the outcome for the main thread, and the next engine step marks the request done. Result
 * then gives the bundle, or finishes the open itself when asked early. Failed, dropped and closed
 * requests are covered too, as is an engine with no pool.
 */
#include "engine/BundleFixture.h"
#include "engine/assets/Texture.h"
#include "engine/core/ManualWorkers.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

class BundleAsyncTest : public test::BundleFixture {
protected:
    BundleAsyncTest() {
        // The raw pointer is taken before the move, which leaves `manual` empty; the engine owns
        // the pool from then on.
        auto manual = std::make_unique<ManualWorkers>();
        workers = manual.get();
        engine.SetWorkers(std::move(manual));
    }

    std::string WriteIcon() {
        BundleWriter w("ui/icon");
        w.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", Png(2, 2));
        return Write(w);
    }

    // Borrowed from the engine, so it must not be used once SetWorkers replaces the pool, as the
    // last test does.
    ManualWorkers* workers = nullptr;
};

TEST_F(BundleAsyncTest, TheReadRunsOnTheWorkersAndIsDoneOnceItsResultReachesTheMainThread) {
    auto request = ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Name(), "ui/icon");
    EXPECT_EQ(workers->Pending(), 1u);
    size_t assets = engine.AssetCount();
    engine.Step(0.02);
    EXPECT_FALSE(request->IsDone()); // the worker has not run
    EXPECT_EQ(workers->RunAll(), 1u);
    EXPECT_FALSE(request->IsDone()); // read, but the result waits in the main-thread queue
    engine.Step(0.02);
    ASSERT_TRUE(request->IsDone());
    // Nothing of the engine was made off the main thread: the bundle object appears when the result is taken.
    EXPECT_EQ(engine.AssetCount(), assets);
    ResourceBundle* bundle = request->Result();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->Name(), "ui/icon");
    EXPECT_EQ(request->Result(), bundle); // the same object every time
    EXPECT_NE(bundle->LoadAsset<Texture>("Icon"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(BundleAsyncTest, TakingTheResultBeforeItIsDoneCompletesTheOpenAtOnce) {
    auto request = ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
    ResourceBundle* bundle = request->Result();
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_NE(bundle->LoadAsset<Texture>("Icon"), nullptr);
    // The worker's turn comes later and changes nothing.
    workers->RunAll();
    engine.Step(0.02);
    EXPECT_EQ(request->Result(), bundle);
}

TEST_F(BundleAsyncTest, AFailedOpenIsDoneWithNoResultAndLogsOnce) {
    std::string path = dir.Write("ui/broken", "not a bundle").string();
    auto request = ResourceBundle::OpenAsync(engine, path, "ui/broken");
    workers->RunAll();
    engine.Step(0.02);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), nullptr);
    EXPECT_EQ(request->Result(), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Failed to open bundle 'ui/broken' (" + path + "): not a zip archive"));
}

TEST_F(BundleAsyncTest, ARequestDroppedUnreadLeavesNoBundle) {
    size_t assets = engine.AssetCount();
    // The request goes while its job is still queued, so the job must cope with running when
    // nobody waits for it.
    ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon").reset();
    workers->RunAll();
    engine.Step(0.02);
    EXPECT_EQ(engine.AssetCount(), assets);
}

TEST_F(BundleAsyncTest, AClosedResultReadsAsAbsent) {
    auto request = ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
    // Result completes the open here, since no worker has run. After Close the request must give
    // null rather than a pointer to the closed bundle.
    request->Result()->Close(false);
    engine.Step(0.02);
    EXPECT_EQ(request->Result(), nullptr);
}

TEST_F(BundleAsyncTest, WithoutWorkersTheOpenSaysSo) {
    engine.SetWorkers(nullptr);
    try {
        ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
        FAIL() << "opened without workers";
    } catch (const MissingServiceError& e) {
        EXPECT_STREQ(e.what(), "No worker pool is wired into this engine");
    }
}

} // namespace
