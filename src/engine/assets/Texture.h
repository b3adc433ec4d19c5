#pragma once

#include "engine/scene/Asset.h"
#include "platform_if/ImageCodec.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumbera {

// Pixels in RGBA8, rows from the top. Made from decoded PNG/JPEG files or from pixels directly.
class Texture : public Asset {
    LUMBERA_TYPE(Texture, Asset)
public:
    // A fully transparent texture of the size (sizes below 1 become 1).
    Texture(Engine& engine, std::string name, int width, int height);
    // Takes the image as it is; an invalid image gives a 1 x 1 transparent texture.
    Texture(Engine& engine, std::string name, PixelImage image);

    // Decodes a PNG or JPEG file with the engine's image codec service. Null and error set on failure.
    static Texture* Decode(Engine& engine, std::string name, std::span<const uint8_t> encoded, std::string& error);

    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    const std::vector<uint8_t>& Pixels() const { return image_.rgba; }
    const PixelImage& GetImage() const { return image_; }
    // Replaces size and pixels; false (nothing changed) when the image is invalid.
    bool SetImage(PixelImage image);
    // Grows on every SetImage, so copies of the pixels (a GPU texture) know when to refresh.
    uint64_t Version() const { return version_; }
    // RGBA of one pixel, x from the left and y from the top; zero outside the texture.
    uint32_t PixelAt(int x, int y) const;

private:
    PixelImage image_;
    uint64_t version_ = 0;
};

} // namespace lumbera
