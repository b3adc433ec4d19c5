// Opens arbitrary bytes as a bundle file and loads every asset in it: bad archives and bad assets give log
// lines and null results, never a crash.
#include "backends/PngJpegImageCodec.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = std::filesystem::temp_directory_path() / ("lumbera-fuzz-bundle-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    lumbera::Engine engine;
    engine.GetServices().imageCodec.Wire(std::make_shared<lumbera::PngJpegImageCodec>());
    if (lumbera::ResourceBundle* bundle = lumbera::ResourceBundle::Open(engine, path.string(), "fuzz")) {
        for (lumbera::Asset* asset : bundle->LoadAllAssets(lumbera::Asset::StaticType()))
            if (auto* t = lumbera::Cast<lumbera::ObjectTemplate>(asset)) t->Instantiate();
        bundle->Close(true);
    }
    engine.Step(0.02);
    return 0;
}
