/*
 * Draws a text as a black and white QR picture in RGBA pixels. libqrencode turns the text into a
 * square of modules, and each module is then painted as a square of whole pixels, centred in the
 * requested size. Library failures arrive through errno and are returned as error text.
 */
#include "backends/QrencodeEncoder.h"

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace lumbera {

namespace {

constexpr unsigned kUtf8Eci = 26;

struct InputFree {
    void operator()(QRinput* input) const { QRinput_free(input); }
};
struct CodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// ERANGE is how libqrencode says that the data exceeds the largest code.
std::string EncodeFailure(int error) {
    if (error == ERANGE) return "the text is too long for a QR code";
    return std::string("the QR encoder failed: ") + std::strerror(error);
}

QrEncodeResult Failure(std::string error) {
    QrEncodeResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

QrEncodeResult QrencodeEncoder::Encode(std::string_view text, int width, int height, int margin) const {
    if (width <= 0 || height <= 0 || margin < 0)
        return Failure("a QR picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels with a margin of " + std::to_string(margin) + " modules cannot be drawn");
    // Version 0 leaves the choice of the code's size to the library.
    std::unique_ptr<QRinput, InputFree> input(QRinput_new2(0, QR_ECLEVEL_L));
    if (!input) return Failure(EncodeFailure(errno));
    // Readers take 8-bit data as ISO-8859-1 unless told otherwise: text beyond ASCII says it is UTF-8 (ECI 26),
    // or Chinese would come out as other characters.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
        QRinput_appendECIheader(input.get(), kUtf8Eci) != 0)
        return Failure(EncodeFailure(errno));
    // An empty text is a code without data segments; libqrencode refuses empty segments.
    if (!text.empty() && QRinput_append(input.get(), QR_MODE_8, int(text.size()),
                                        reinterpret_cast<const unsigned char*>(text.data())) != 0)
        return Failure(EncodeFailure(errno));
    // Cleared first so that an older error is not reported as this one; if the library fails
    // without setting it, EINVAL stands in.
    errno = 0;
    std::unique_ptr<QRcode, CodeFree> code(QRcode_encodeInput(input.get()));
    if (!code) return Failure(EncodeFailure(errno ? errno : EINVAL));

    const int modules = code->width;
    // The margin counts on both sides. 21 modules with a margin of 4 span 29; in 300 x 200 pixels
    // the scale is 200 / 29 = 6, the code is 126 pixels wide, left is 87 and top is 37.
    const int span = modules + 2 * margin;
    const int scale = std::min(width, height) / span;
    if (scale < 1)
        return Failure("a QR code of " + std::to_string(modules) + " modules and its margin do not fit " +
                       std::to_string(width) + " x " + std::to_string(height) + " pixels");
    // What the whole modules leave over is split around the code, so it stays centred.
    const int left = (width - modules * scale) / 2;
    const int top = (height - modules * scale) / 2;

    QrEncodeResult result;
    PixelImage& image = result.image;
    image.width = width;
    image.height = height;
    // All bytes start as opaque white; dark modules clear only the three colour bytes, so alpha
    // stays 255.
    image.rgba.assign(size_t(width) * size_t(height) * 4, 0xff);
    for (int y = 0; y < modules * scale; ++y) {
        // Division maps pixels back to modules: at scale 6, pixel rows 6 to 11 all read module row
        // 1.
        const unsigned char* row = code->data + size_t(y / scale) * size_t(modules);
        uint8_t* out = image.rgba.data() + (size_t(top + y) * size_t(width) + size_t(left)) * 4;
        for (int x = 0; x < modules * scale; ++x, out += 4) {
            // Only the lowest bit tells dark from light; the other bits describe the module's role
            // in the code.
            if ((row[x / scale] & 1) == 0) continue;
            out[0] = out[1] = out[2] = 0;
        }
    }
    return result;
}

} // namespace lumbera
