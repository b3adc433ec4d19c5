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

// A greyscale image's samples as the file holds them, rows from the top: each from 0 to maxValue (255 for files
// of 8 bits or fewer per sample, 65535 for 16-bit ones).
struct GreyImage {
    int width = 0;
    int height = 0;
    int maxValue = 255;
    std::vector<uint16_t> samples;
};

struct GreyDecodeResult {
    GreyImage image;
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
    // A greyscale PNG (1 to 16 bits per sample; an alpha channel is dropped) without any colour conversion; a
    // colour or palette PNG is refused ("a colour PNG; expected greyscale").
    virtual GreyDecodeResult DecodeGreyPng(std::span<const uint8_t> bytes) const = 0;
    virtual ImageEncodeResult EncodePng(const PixelImage& image) const = 0;
    // quality 1..100; the alpha channel is dropped.
    virtual ImageEncodeResult EncodeJpeg(const PixelImage& image, int quality = 90) const = 0;
};

} // namespace lumbera
