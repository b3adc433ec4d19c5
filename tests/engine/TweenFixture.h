#pragma once

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumbera::test {

// Runs a function once, in its first per-frame call.
class RunInUpdate : public Component {
    LUMBERA_TYPE(RunInUpdate, Component)
public:
    using Component::Component;
    std::function<void()> once;
    void Update() override {
        if (auto fn = std::exchange(once, nullptr)) fn();
    }
};

// An engine on the manual clock with its tween service, a scene object "Panel" to tween, and a trace that
// callbacks write to.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        engine.SetUncaughtErrorHandler([this](const std::string& m) { uncaught.push_back(m); });
    }

    // Frames of dt seconds each.
    void Frames(int count, double dt) {
        for (int i = 0; i < count; ++i) engine.Step(dt);
    }
    // A float tween from 0 to 1 of `seconds` on `value`, linear unless told otherwise.
    TweenHandle Ramp(double seconds, float& value, Ease ease = Ease::Linear) {
        return tweens.FromTo<float>(0.0f, 1.0f, seconds, [&value](const float& v) { value = v; }).SetEase(ease);
    }
    std::function<void()> Note(std::string what) {
        return [this, what] { trace.push_back(what); };
    }

    Engine engine;
    LogCapture log{engine.GetLog()};
    TweenService& tweens = engine.Singleton<TweenService>();
    SceneObject* panel = engine.CreateObject("Panel");
    Transform& transform = panel->GetTransform();
    std::vector<std::string> trace;
    std::vector<std::string> uncaught;
};

} // namespace lumbera::test
