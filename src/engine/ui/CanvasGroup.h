#pragma once

#include "engine/scene/Component.h"

namespace lumbera {

class SceneObject;

// Fades and blocks a whole subtree: its alpha multiplies the graphics below it; when not interactable the
// widgets below take no input; when it does not block pointer hits, hits go through its graphics.
class CanvasGroup : public Component {
    LUMBERA_TYPE(CanvasGroup, Component)
public:
    using Component::Component;

    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }
    bool Steps() const override { return false; }

    // Whether the canvas groups on the object and above it (up to one that ignores its parents) let the
    // widgets there be operated.
    static bool AllowsInteraction(const SceneObject& object);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

} // namespace lumbera
