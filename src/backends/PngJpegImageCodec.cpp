#include "backends/PngJpegImageCodec.h"

namespace lumbera {

ImageDecodeResult PngJpegImageCodec::Decode(std::span<const uint8_t>) const { return {{}, "not implemented"}; }
ImageEncodeResult PngJpegImageCodec::EncodePng(const Image&) const { return {{}, "not implemented"}; }
ImageEncodeResult PngJpegImageCodec::EncodeJpeg(const Image&, int) const { return {{}, "not implemented"}; }

} // namespace lumbera
