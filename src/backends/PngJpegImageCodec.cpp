#include "backends/PngJpegImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace lumbera {

namespace {

// Larger images are refused before any pixels are allocated: a damaged header must not ask for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(16384) * 16384;

bool IsPng(std::span<const uint8_t> b) {
    static constexpr uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), kSig, 8) == 0;
}

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

std::string CheckSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return "the image is empty";
    if (width * height > kMaxPixels)
        return "the image is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return {};
}

ImageDecodeResult DecodePng(std::span<const uint8_t> bytes) {
    ImageDecodeResult result;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        result.error = std::string("bad PNG data: ") + png.message;
        return result;
    }
    if (std::string why = CheckSize(png.width, png.height); !why.empty()) {
        png_image_free(&png);
        result.error = why;
        return result;
    }
    png.format = PNG_FORMAT_RGBA;
    PixelImage image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        result.error = std::string("bad PNG data: ") + png.message;
        png_image_free(&png);
        return result;
    }
    result.image = std::move(image);
    return result;
}

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

ImageDecodeResult DecodeJpeg(std::span<const uint8_t> bytes) {
    ImageDecodeResult result;
    TjHandle tj(tjInitDecompress());
    if (!tj) {
        result.error = "cannot start the JPEG decoder";
        return result;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data()); // the API is not const-correct; it does not write
    if (tjDecompressHeader3(tj.get(), data, static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0) {
        result.error = std::string("bad JPEG data: ") + tjGetErrorStr2(tj.get());
        return result;
    }
    if (width <= 0 || height <= 0) {
        result.error = "bad JPEG data: no image size";
        return result;
    }
    if (std::string why = CheckSize(uint64_t(width), uint64_t(height)); !why.empty()) {
        result.error = why;
        return result;
    }
    PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    if (tjDecompress2(tj.get(), data, static_cast<unsigned long>(bytes.size()), image.rgba.data(), width, 0, height,
                      TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(tj.get()) == TJERR_FATAL) {
        result.error = std::string("bad JPEG data: ") + tjGetErrorStr2(tj.get());
        return result;
    }
    result.image = std::move(image);
    return result;
}

std::string CheckImage(const PixelImage& image) {
    if (!image.Valid()) return "the image has no pixels or a wrong pixel count";
    return CheckSize(uint64_t(image.width), uint64_t(image.height));
}

} // namespace

ImageDecodeResult PngJpegImageCodec::Decode(std::span<const uint8_t> bytes) const {
    if (IsPng(bytes)) return DecodePng(bytes);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes);
    return {{}, "not a PNG or JPEG file"};
}

ImageEncodeResult PngJpegImageCodec::EncodePng(const PixelImage& image) const {
    ImageEncodeResult result;
    if (std::string why = CheckImage(image); !why.empty()) {
        result.error = why;
        return result;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        result.error = std::string("cannot encode PNG: ") + png.message;
        return result;
    }
    result.bytes.resize(size);
    if (!png_image_write_to_memory(&png, result.bytes.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        result.bytes.clear();
        result.error = std::string("cannot encode PNG: ") + png.message;
        return result;
    }
    result.bytes.resize(size);
    return result;
}

ImageEncodeResult PngJpegImageCodec::EncodeJpeg(const PixelImage& image, int quality) const {
    ImageEncodeResult result;
    if (std::string why = CheckImage(image); !why.empty()) {
        result.error = why;
        return result;
    }
    TjHandle tj(tjInitCompress());
    if (!tj) {
        result.error = "cannot start the JPEG encoder";
        return result;
    }
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &out, &size, TJSAMP_420,
                    quality, TJFLAG_ACCURATEDCT) != 0) {
        result.error = std::string("cannot encode JPEG: ") + tjGetErrorStr2(tj.get());
        tjFree(out);
        return result;
    }
    result.bytes.assign(out, out + size);
    tjFree(out);
    return result;
}

} // namespace lumbera
