#pragma once

#include "support/CoreFixture.h"

#include <glm/vec3.hpp>

#include <string>

namespace lumbera {
class RectTransform;
}

namespace lumbera::test {

// The shell's engine with scripts running and a screen-space canvas on a 720 x 1280 screen (one canvas unit a
// pixel), and in the scene a Parent at (10, 0, 0) with scale 2 holding a Child at local (1, 2, 3).
class PlacementFixture : public CoreFixture {
protected:
    PlacementFixture();

    // A UI rectangle of w x h under the canvas with its centre at (x, y) on the screen.
    RectTransform* UiBox(const std::string& name, float x, float y, float w, float h);
    // Runs Lua with the global `target` set to the Child (or its transform) and returns the message of the
    // error it raised (empty when it ran through).
    std::string OnChild(bool asTransform, const std::string& code);

    SceneObject* canvas = nullptr;
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
};

// Equality of vectors to a few millionths of their size.
::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected);

} // namespace lumbera::test
