/*
 * Declares a codec that reads PNG and JPEG files into pixels and writes pixels out again, with no
 * data members, so calls share nothing through it.
 */
#pragma once

#include "platform_if/ImageCodec.h"

namespace lumbera {

// The image codec over libpng and libturbojpeg.
class PngJpegImageCodec : public IImageCodec {
public:
    ImageDecodeResult Decode(std::span<const uint8_t> bytes) const override;
    GreyDecodeResult DecodeGreyPng(std::span<const uint8_t> bytes) const override;
    ImageEncodeResult EncodePng(const PixelImage& image) const override;
    ImageEncodeResult EncodeJpeg(const PixelImage& image, int quality = 90) const override;
};

} // namespace lumbera
