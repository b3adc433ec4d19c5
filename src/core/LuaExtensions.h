#pragma once

namespace lumbera {

class Component;
class Object;
class RectTransform;
class SceneObject;

// Placement helpers scripts call with the target first. A null target means absent or destroyed; members
// whose target must be present throw std::runtime_error, which reaches the script as a script error.
// Every x is taken as 0 when it is NaN (y and z are used as given), except in SetScale, AddPos and the
// rotations. SetSize sets the size delta of the target's UI rectangle; an image or a text (any graphic) that
// has none gets one.
struct LuaExtensions {
    static void SetPos(Object* target, float x, float y, float z);
    static void SetSize(Component* target, float x, float y);
    static void SetAnchPos(Component* target, float x, float y);
    static void SetAnchorMin(Component* target, float x, float y);
    static void SetAnchorMax(Component* target, float x, float y);
    static void SetOffsetMin(Component* target, float x, float y);
    static void SetOffsetMax(Component* target, float x, float y);
    static void SetAnchPivot(Component* target, float x, float y);
    static void SetScale(Component* target, float x, float y, float z);
    static void AddPos(Component* target, float x, float y, float z);
    static void SetRotation(Component* target, float x, float y, float z);
    static void AddRotation(Component* target, float x, float y, float z);
    static void OnSetActive(Object* target, bool active);
    static bool IsNull(const Object* target);
    static bool IsActive(const Component* target);
};

} // namespace lumbera
