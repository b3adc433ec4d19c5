#pragma once

#include "tools/BundleWriter.h"
#include "tools/ContentScanner.h"

#include <cstddef>

namespace lumbera {

class Engine;
class IImageCodec;

// A bundle ready to write, and how many assets it holds (textures and their sprites count apart).
struct AssembledBundle {
    BundleWriter writer;
    size_t assets = 0;
};

// Reads a content bundle's files and checks each as the loaders will: templates against the engine's
// component types, images by decoding them, sprite lists against their image. Throws PackError naming the
// file (and, for JSON, the path inside it) on the first fault.
class BundleAssembler {
public:
    BundleAssembler(Engine& engine, const IImageCodec& codec) : engine_(engine), codec_(codec) {}

    AssembledBundle Assemble(const ContentBundle& bundle) const;

private:
    Engine& engine_;
    const IImageCodec& codec_;
};

} // namespace lumbera
