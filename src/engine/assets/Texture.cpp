/*
 * Keeps a texture's pixels, four bytes each, and makes sure there is always at least one. The
 * constructors fall back to a blank image, while Decode and SetImage refuse bad input and leave
 * things as they were.
 */
#include "engine/assets/Texture.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

namespace {
// Sizes below 1 are raised to 1, so (0, -5) gives a single pixel of zeros.
PixelImage Blank(int width, int height) {
    PixelImage image;
    image.width = std::max(width, 1);
    image.height = std::max(height, 1);
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    return image;
}
} // namespace

Texture::Texture(Engine& engine, std::string name, int width, int height)
    : Asset(engine, std::move(name)), image_(Blank(width, height)) {}

Texture::Texture(Engine& engine, std::string name, PixelImage image)
    : Asset(engine, std::move(name)), image_(image.Valid() ? std::move(image) : Blank(1, 1)) {}

Texture* Texture::Decode(Engine& engine, std::string name, std::span<const uint8_t> encoded, std::string& error) {
    const ServiceSlot<const IImageCodec>& codec = engine.GetServices().imageCodec;
    // The codec is a service that may not be wired, so this is tested before Get.
    if (!codec.Wired()) {
        error = codec.MissingMessage();
        return nullptr;
    }
    ImageDecodeResult decoded = codec.Get().Decode(encoded);
    if (!decoded.Ok()) {
        error = decoded.error;
        return nullptr;
    }
    if (!decoded.image.Valid()) {
        error = "the decoder returned no pixels";
        return nullptr;
    }
    return engine.CreateAsset<Texture>(std::move(name), std::move(decoded.image));
}

bool Texture::SetImage(PixelImage image) {
    if (!image.Valid()) return false;
    image_ = std::move(image);
    // Moves on only when pixels were really replaced, so a changed version means a new image.
    ++version_;
    return true;
}

uint32_t Texture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return 0;
    const uint8_t* p = &image_.rgba[(size_t(y) * size_t(image_.width) + size_t(x)) * 4];
    // The first byte ends up highest: bytes 255, 128, 0, 255 give 0xFF8000FF. The 0 returned
    // outside the image also stands for a pixel of four zero bytes.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace lumbera
