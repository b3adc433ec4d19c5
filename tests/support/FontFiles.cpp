#include "support/FontFiles.h"
#include "base/FileRead.h"

#include "backends/SdlTtfFontEngine.h"

#include <gtest/gtest.h>

namespace lumbera::test {

std::filesystem::path DefaultFontFile() {
    for (const std::string& path : SdlTtfFontEngine::KnownDefaultFontPaths())
        if (std::filesystem::exists(path)) return path;
    ADD_FAILURE() << "no default font installed (scripts/install-deps.sh installs fonts-droid-fallback)";
    return {};
}

std::string DefaultFontBytes() {
    auto bytes = ReadWholeFile(DefaultFontFile());
    return bytes ? *bytes : std::string();
}

} // namespace lumbera::test
