#pragma once

#include "platform_if/QrEncoder.h"

namespace lumbera {

// The QR encoder over libqrencode: the text as one 8-bit segment (marked as UTF-8 when it has bytes beyond ASCII),
// the lowest error correction level (the most room for text), the smallest version that holds it.
class QrencodeEncoder : public IQrEncoder {
public:
    QrEncodeResult Encode(std::string_view text, int width, int height, int margin) const override;
};

} // namespace lumbera
