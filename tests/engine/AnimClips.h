#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lumbera::test {

// A clip asset from its JSON text; a text that does not parse fails the test and gives an empty clip.
inline AnimationClip* Clip(Engine& engine, const std::string& name, const std::string& json) {
    std::string error;
    auto data = ParseAnimationClipJson(json, error);
    EXPECT_TRUE(data) << error;
    return engine.CreateAsset<AnimationClip>(name, data ? std::move(*data) : AnimationClipData{});
}

} // namespace lumbera::test
