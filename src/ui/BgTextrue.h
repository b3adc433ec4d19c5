#pragma once

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace lumbera {

class ComponentRegistry;
class SceneObject;

// Gives the camera on its object a fixed-size render target when created (width x height, 32-bit depth,
// 8 bits per channel), makes the camera draw into it clearing to its background colour, and puts that target
// on other objects' materials for them to show.
class BgTextrue : public Component {
    LUMBERA_TYPE(BgTextrue, Component)
public:
    using Component::Component;

    Ref<Camera> cam;
    int width = 720;
    int height = 1280;
    Ref<RenderTexture> m_renderTexture;

    void Awake() override;
    bool Steps() const override { return false; }

    RenderTexture* getBgTexture() const { return m_renderTexture.Get(); }
    // The target as "_MainTex" of the first material of bg's mesh renderer (its own copy of it); nothing
    // without a target, and a warning when bg has no mesh renderer with a material.
    void setBgTexture(SceneObject* bg);

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
