#pragma once

namespace lumbera {

class Engine;
class SceneObject;

// The scene's UI root as the window manager expects it: "Canvas" (a UI rectangle with a canvas and a canvas
// scaler keeping the 720 x 1280 reference), its child "Main" with one child per window layer ("SceneUI" ...
// "LoadingUI"), each stretched to fill its parent, and an "EventSystem" object for pointer input.
SceneObject* CreateUiRoot(Engine& engine);

// Makes the UI root when the scene has no "Canvas" of its own; returns the canvas either way.
SceneObject* EnsureUiRoot(Engine& engine);

} // namespace lumbera
