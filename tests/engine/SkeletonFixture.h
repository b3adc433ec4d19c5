/*
 * Turns skeleton JSON into loaded skeleton data by writing a bundle to a temporary directory,
 * opening it with the engine and loading the asset from it. The loader can be used with a test's
 * own engine, or through the fixture, which owns an engine, a log capture and a loader. A rig then
 * puts a skeleton and an animation state over the same data, so a test can advance time and read
 * the pose.
 */
#pragma once

#include "backends/PngJpegImageCodec.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/bundle/AssetKind.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "support/TestPaths.h"
#include "tools/BundleWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace lumbera::test {

// Skeleton files loaded as the game loads them: written into a real bundle beside the image "Atlas" (4 x 2
// pixels, its left half red, its right half green, listed as the sprites "Red" and "Green") and loaded from
// it.
class SkeletonLoader {
public:
    // The codec is wired before a bundle with a PNG in it is loaded. The engine is held by
    // reference and must outlive the loader.
    explicit SkeletonLoader(Engine& engine) : engine_(engine) { engine.GetServices().imageCodec.Wire(codec_); }

    std::string AtlasPng() const {
        PixelImage image;
        image.width = 4;
        image.height = 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (uint8_t v :
                     x < 2 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 255, 0, 255})
                    image.rgba.push_back(v);
        auto encoded = codec_->EncodePng(image);
        EXPECT_TRUE(encoded.Ok()) << encoded.error;
        return {encoded.bytes.begin(), encoded.bytes.end()};
    }

    SkeletonData* Load(const std::string& json, const std::string& name = "Hero") {
        // The counter gives each load its own bundle name and file, chars1, chars2 and so on, so
        // one test can load several skeletons.
        BundleWriter writer("chars" + std::to_string(++bundles_));
        writer.AddFileAsset("Atlas", AssetKind::Texture, "Atlas.png", AtlasPng());
        writer.AddSprite("Red", "Atlas", Rect{0, 0, 2, 2});
        writer.AddSprite("Green", "Atlas", Rect{2, 0, 2, 2});
        writer.AddFileAsset(name, AssetKind::Skeleton, name + ".skeleton.json", json);
        const auto path = dir_.Path() / writer.Name();
        std::string error;
        EXPECT_TRUE(writer.Write(path, error)) << error;
        ResourceBundle* bundle = ResourceBundle::Open(engine_, path.string(), writer.Name());
        EXPECT_NE(bundle, nullptr);
        // The failed check above doesn't end the function, so a null bundle has to be turned away
        // here. Callers check the result for null.
        if (!bundle) return nullptr;
        auto* data = bundle->LoadAsset<SkeletonData>(name);
        EXPECT_NE(data, nullptr);
        return data;
    }

private:
    Engine& engine_;
    std::shared_ptr<PngJpegImageCodec> codec_ = std::make_shared<PngJpegImageCodec>();
    TempDir dir_;
    int bundles_ = 0;
};

class SkeletonFixture : public ::testing::Test {
protected:
    SkeletonData* Load(const std::string& json) { return loader.Load(json); }

    // A skeleton and its animation state over data.
    struct Rig {
        std::unique_ptr<Skeleton> skeleton;
        std::unique_ptr<SkeletonAnimationState> state;
        // The order matters: time advances first, then the animation sets the bones' pose, then
        // world transforms are worked out from it. A step of 0 applies the pose at the current
        // time.
        void Step(float dt) {
            state->Update(dt);
            state->Apply(*skeleton);
            skeleton->UpdateWorldTransform();
        }
    };
    Rig MakeRig(const SkeletonData& data) {
        Rig rig;
        rig.skeleton = std::make_unique<Skeleton>(engine, data.Shared());
        rig.state = std::make_unique<SkeletonAnimationState>(engine, data.Shared(), "test rig");
        return rig;
    }

    // Declared first because the log capture and the loader are built from it; it is also
    // destroyed last.
    Engine engine;
    LogCapture log{engine.GetLog()};
    SkeletonLoader loader{engine};
};

} // namespace lumbera::test
