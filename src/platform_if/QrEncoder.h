#pragma once

#include "platform_if/ImageCodec.h"

#include <string>
#include <string_view>

namespace lumbera {

// Outcome of a QR encode: the picture, or why there is none (the picture stays empty then).
struct QrEncodeResult {
    PixelImage image;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Draws QR codes. Implementations throw nothing; failures come back as an error text that says why.
class IQrEncoder {
public:
    virtual ~IQrEncoder() = default;
    // `text` as bytes in one QR code, black modules on white, scaled to a whole number of pixels per module and
    // centred in a width x height picture with at least `margin` white modules around it; rows from the top.
    virtual QrEncodeResult Encode(std::string_view text, int width, int height, int margin) const = 0;
};

} // namespace lumbera
