#include "engine/BundleFixture.h"
#include "engine/assets/Texture.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

class BundleAsyncTest : public test::BundleFixture {
protected:
    std::string WriteIcon() {
        BundleWriter w("ui/icon");
        w.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", Png(2, 2));
        return Write(w);
    }

    // Steps frames until the request is done; the worker needs real time, so there is no fixed frame count.
    int StepUntilDone(BundleOpenRequest& request) {
        int frames = 0;
        while (!request.IsDone() && frames < 10'000'000) {
            engine.Step(0.02);
            ++frames;
        }
        return frames;
    }
};

TEST_F(BundleAsyncTest, TheDoneFlagIsPolledAcrossFramesAndTheResultIsTheOpenBundle) {
    auto request = ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Name(), "ui/icon");
    size_t assets = engine.AssetCount();
    StepUntilDone(*request);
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
}

TEST_F(BundleAsyncTest, AFailedOpenIsDoneWithNoResultAndLogsOnce) {
    std::string path = dir.Write("ui/broken", "not a bundle").string();
    auto request = ResourceBundle::OpenAsync(engine, path, "ui/broken");
    StepUntilDone(*request);
    EXPECT_EQ(request->Result(), nullptr);
    EXPECT_EQ(request->Result(), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Failed to open bundle 'ui/broken' (" + path + "): not a zip archive"));
}

TEST_F(BundleAsyncTest, ARequestDroppedUnreadLeavesNoBundle) {
    size_t assets = engine.AssetCount();
    ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon").reset(); // waits for the worker
    engine.Step(0.02);
    EXPECT_EQ(engine.AssetCount(), assets);
}

TEST_F(BundleAsyncTest, AClosedResultReadsAsAbsent) {
    auto request = ResourceBundle::OpenAsync(engine, WriteIcon(), "ui/icon");
    request->Result()->Close(false);
    engine.Step(0.02);
    EXPECT_EQ(request->Result(), nullptr);
}

} // namespace
