#pragma once

#include "engine/scene/Object.h"

#include <string>

namespace lumbera {

// Base of content objects (textures, sprites, texts, clips, templates, manifests). The engine owns every
// asset; Engine::Destroy takes one away at the end of the frame, after which references read as absent.
class Asset : public Object {
    LUMBERA_TYPE(Asset, Object)
public:
    Asset(Engine& engine, std::string name) : Object(engine), name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

} // namespace lumbera
