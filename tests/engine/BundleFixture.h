#pragma once

#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "support/FontFiles.h"
#include "support/TestPaths.h"
#include "tools/BundleWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace lumbera::test {

// An engine with the real image codec, a temp folder for bundle files and a capture of the log.
class BundleFixture : public ::testing::Test {
protected:
    BundleFixture() {
        engine.GetServices().imageCodec.Wire(codec);
        engine.GetServices().fonts.Wire(TestFontEngine());
    }

    // A PNG of the size, every pixel the colour (0xRRGGBBAA).
    std::string Png(int width, int height, uint32_t rgba = 0xFF0000FF) const {
        PixelImage image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i)
            for (int shift : {24, 16, 8, 0}) image.rgba.push_back(uint8_t(rgba >> shift));
        auto encoded = codec->EncodePng(image);
        EXPECT_TRUE(encoded.Ok()) << encoded.error;
        return {encoded.bytes.begin(), encoded.bytes.end()};
    }

    // Writes the bundle below the temp folder and returns the file's path.
    std::string Write(const BundleWriter& writer, const std::string& file = {}) const {
        auto path = dir.Path() / (file.empty() ? writer.Name() : file);
        std::string error;
        EXPECT_TRUE(writer.Write(path, error)) << error;
        return path.string();
    }

    static std::string ReadBytes(const std::filesystem::path& path) { return ReadWholeFile(path).value_or(""); }

    std::shared_ptr<PngJpegImageCodec> codec = std::make_shared<PngJpegImageCodec>();
    TempDir dir;
    Engine engine;
    LogCapture log{engine.GetLog()};
};

} // namespace lumbera::test
