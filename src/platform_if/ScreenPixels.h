#pragma once

#include "platform_if/ImageCodec.h"

#include <string>

namespace lumbera {

// What the screen holds, for screen captures. Implementations throw nothing.
class IScreenPixels {
public:
    virtual ~IScreenPixels() = default;
    // The frame last drawn, at the screen's size, rows from the top; a run that has not drawn the present frame
    // yet draws it first. An empty image with the reason in why when nothing can be drawn.
    virtual PixelImage Read(std::string& why) = 0;
};

} // namespace lumbera
