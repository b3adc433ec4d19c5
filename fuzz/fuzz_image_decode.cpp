// Decodes arbitrary bytes as PNG or JPEG: an image whose size matches its pixels, or an error, never a crash.
#include "backends/PngJpegImageCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::PngJpegImageCodec codec;
    auto result = codec.Decode({data, size});
    if (result.Ok() != result.image.Valid()) __builtin_trap();
    return 0;
}
