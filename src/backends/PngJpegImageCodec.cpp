/*
 * Turns PNG and JPEG bytes into RGBA pixels, greyscale PNGs into single-channel samples, and RGBA
 * pixels back into either format. Decode picks the library by the leading bytes, not by a file
 * name. Colour PNGs go through libpng's simplified calls, which report failure by return value;
 * greyscale ones go through its callback interface, where an error jumps out of the reading
 * function. Each path runs CheckSize before it allocates or reads a pixel buffer, and failures
 * come back as text in the result's error.
 */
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

// An empty string means the size is acceptable. The callers pass values of at most 32 bits, so the
// 64-bit product cannot wrap. 16384 x 16384 is just allowed, 16385 x 16384 is refused.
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
    // This reads only the header, so the size can be checked before pixels are allocated. On
    // failure libpng has already released its own state.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        result.error = std::string("bad PNG data: ") + png.message;
        return result;
    }
    if (std::string why = CheckSize(png.width, png.height); !why.empty()) {
        // The state opened by the begin call is still held here, because the finish call that
        // would release it is not reached.
        png_image_free(&png);
        result.error = why;
        return result;
    }
    // The format has to be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it:
    // 100 x 50 in RGBA needs 20000 bytes.
    png.format = PNG_FORMAT_RGBA;
    PixelImage image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, top row first. No background colour is needed
    // because the alpha channel is kept.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        result.error = std::string("bad PNG data: ") + png.message;
        png_image_free(&png);
        return result;
    }
    result.image = std::move(image);
    return result;
}

// The bytes libpng reads a greyscale file from, and its last error.
struct GreyPngSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    std::string error;
};

void ReadGreyPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<GreyPngSource*>(png_get_io_ptr(png));
    // at never passes the end, so the subtraction cannot wrap. With 10 bytes, at 8 and a count of
    // 4, 4 > 2 raises the error; png_error does not return, so the copy below is not reached.
    if (count > source->bytes.size() - source->at) png_error(png, "the data ends early");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

void GreyPngError(png_structp png, png_const_charp message) {
    // The message is stored before the jump, and the statement's temporary strings are gone by
    // then, so the jump skips none of their destructors.
    static_cast<GreyPngSource*>(png_get_error_ptr(png))->error = std::string("bad PNG data: ") + message;
    png_longjmp(png, 1);
}

// Warnings are dropped and reading goes on; only errors end it.
void GreyPngWarning(png_structp, png_const_charp) {}

// Reads the rows into image; false with source.error set when libpng gives up. Only plain data lives in this
// frame, so leaving it through libpng's long jump skips no destructor.
bool ReadGreyPngRows(png_structp png, png_infop info, GreyPngSource& source, GreyImage& image,
                     std::vector<uint8_t>& rows) {
    // setjmp gives 0 on the first pass. When GreyPngError jumps back it gives 1, so a libpng error
    // in any call below ends in this return.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, ReadGreyPngBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // What remains is plain grey or grey with alpha.
    if (colour & (PNG_COLOR_MASK_COLOR | PNG_COLOR_MASK_PALETTE)) {
        source.error = "a colour PNG; expected greyscale";
        return false;
    }
    if (std::string why = CheckSize(width, height); !why.empty()) {
        source.error = why;
        return false;
    }
    // Widens small samples to the full 8-bit range, so a 4-bit 15 becomes 255. After this a sample
    // takes either one byte or two.
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colour & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    // The row size is right only after the transforms are applied: an 8-bit grey and alpha row of
    // 100 pixels shrinks from 200 bytes to 100.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    rows.resize(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows.data() + rowBytes * y, nullptr);
    image.width = int(width);
    image.height = int(height);
    image.maxValue = depth == 16 ? 65535 : 255;
    image.samples.resize(size_t(width) * height);
    // PNG stores 16-bit samples with the high byte first: 0x12, 0x34 becomes 0x1234, which is
    // 4660.
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = depth == 16 ? uint16_t(rows[2 * i] << 8 | rows[2 * i + 1]) : rows[i];
    return true;
}

// Lets the handle be destroyed on every return path, the error returns included.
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
    // Checked while still signed: a negative size cast to uint64_t would turn into a huge one.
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
    // A nonzero return can be a mere warning, for example for data that ends early; the pixels
    // decoded so far are then kept, and only a fatal error fails. The 0 after the width asks for
    // tightly packed rows.
    if (tjDecompress2(tj.get(), data, static_cast<unsigned long>(bytes.size()), image.rgba.data(), width, 0, height,
                      TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(tj.get()) == TJERR_FATAL) {
        result.error = std::string("bad JPEG data: ") + tjGetErrorStr2(tj.get());
        return result;
    }
    result.image = std::move(image);
    return result;
}

// The encoders read the pixel buffer by width and height alone, so a buffer that does not match
// them must be stopped here.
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

GreyDecodeResult PngJpegImageCodec::DecodeGreyPng(std::span<const uint8_t> bytes) const {
    GreyDecodeResult result;
    if (!IsPng(bytes)) {
        result.error = "not a PNG file";
        return result;
    }
    // libpng holds a pointer to source for its callbacks, so source has to outlive the read
    // struct.
    GreyPngSource source{bytes, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, GreyPngError, GreyPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: when png itself is null, the destroy call has nothing to do.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "cannot start the PNG decoder";
        return result;
    }
    // Owned by this frame rather than the one that is jumped out of, so the buffer is freed
    // normally after an error.
    std::vector<uint8_t> rows;
    const bool read = ReadGreyPngRows(png, info, source, result.image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        // An error halfway may leave some fields filled; the caller gets an empty image instead.
        result.image = {};
        result.error = source.error;
    }
    return result;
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
    // With a null buffer this call only works out the encoded size, which the second call then
    // takes as its limit.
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
    // The second call sets size to the bytes it really wrote, so the buffer is cut to that.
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
    // The range is 1 to 100: 0 becomes 1 and 150 becomes 100.
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    // A null buffer makes TurboJPEG allocate one itself, so it has to go back through tjFree,
    // after a failure too. The alpha values are ignored, as JPEG has no alpha channel.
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
