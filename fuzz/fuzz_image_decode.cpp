// Decodes arbitrary bytes as PNG or JPEG, and as a greyscale height map: an image whose size matches its pixels,
// or an error, never a crash.
#include "backends/PngJpegImageCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::PngJpegImageCodec codec;
    auto result = codec.Decode({data, size});
    if (result.Ok() != result.image.Valid()) __builtin_trap();
    auto grey = codec.DecodeGreyPng({data, size});
    const auto& g = grey.image;
    if (grey.Ok() && (g.width <= 0 || g.height <= 0 || g.samples.size() != size_t(g.width) * size_t(g.height)))
        __builtin_trap();
    return 0;
}
