#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumbera {

// An image as the engine keeps it: RGBA8, rows from the top, width * height * 4 bytes.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4; }
};

// Outcome of a decode: the image, or why there is none (the image stays empty then).
struct ImageDecodeResult {
    PixelImage image;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Outcome of an encode: the file bytes, or why there are none.
struct ImageEncodeResult {
    std::vector<uint8_t> bytes;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Decodes and encodes image files. Implementations throw nothing; failures come back as an error text that
// says why ("not a PNG or JPEG file", "truncated PNG data", ...).
class IImageCodec {
public:
    virtual ~IImageCodec() = default;
    // PNG or JPEG, told apart by their signatures; any colour type becomes RGBA8.
    virtual ImageDecodeResult Decode(std::span<const uint8_t> bytes) const = 0;
    virtual ImageEncodeResult EncodePng(const PixelImage& image) const = 0;
    // quality 1..100; the alpha channel is dropped.
    virtual ImageEncodeResult EncodeJpeg(const PixelImage& image, int quality = 90) const = 0;
};

} // namespace lumbera
