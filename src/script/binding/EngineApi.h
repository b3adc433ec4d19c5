#pragma once

#include <lua.hpp>

namespace lumbera::script {

// The script API of the engine's own types: SceneObject, Component, Transform, RectTransform, the value
// types Vector2, Vector3 and Color, and the Time and Log tables. Vectors are values: `t.position.x = 1`
// changes a copy; scripts write `t.position = Vector3.New(1, y, z)`.
void RegisterEngineApi(lua_State* L);

// Vector2, Vector3 and Color alone (part of RegisterEngineApi).
void RegisterValueTypes(lua_State* L);

} // namespace lumbera::script
