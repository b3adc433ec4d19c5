#pragma once

#include "engine/assets/Texture.h"

#include <string>

namespace lumbera {

// A texture a camera draws into instead of the screen: its size is the camera's pixel size, and anything that
// shows a texture (a raw image) can show it. Its depth buffer's bits are kept for the drawing code.
class RenderTexture : public Texture {
    LUMBERA_TYPE(RenderTexture, Texture)
public:
    // Sizes below 1 become 1; a negative depth becomes 0 (no depth buffer).
    RenderTexture(Engine& engine, std::string name, int width, int height, int depthBits)
        : Texture(engine, std::move(name), width, height), depthBits_(depthBits > 0 ? depthBits : 0) {}

    int DepthBits() const { return depthBits_; }

private:
    int depthBits_;
};

} // namespace lumbera
