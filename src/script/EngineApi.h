#pragma once

#include <lua.hpp>

namespace lumbera::script {

// The script API of the engine's own types: SceneObject, Component, Transform, RectTransform, the value
// types Vector2, Vector3 and Color, and the Time and Log tables.
void RegisterEngineApi(lua_State* L);

// Vector2, Vector3 and Color alone (part of RegisterEngineApi).
void RegisterValueTypes(lua_State* L);

} // namespace lumbera::script
