/*
 * Looks up the real font files that tests use in the client's own table of default fonts, and
 * reads their bytes on request.
 */
#include "support/FontFiles.h"
#include "base/FileRead.h"

#include "backends/SdlTtfFontEngine.h"

#include <gtest/gtest.h>

namespace lumbera::test {

namespace {
// The first installed file of the known default fonts' entry for `what`.
std::filesystem::path KnownFont(const std::string& what) {
    for (const DefaultFontFiles& entry : SdlTtfFontEngine::KnownDefaultFonts()) {
        if (entry.what != what) continue;
        for (const std::string& path : entry.files)
            if (std::filesystem::exists(path)) return path;
        // Reached when none of the entry's files exists. The failure is recorded without stopping
        // the test, so callers go on with an empty path.
        ADD_FAILURE() << "no " << what << " font installed (scripts/install-deps.sh installs " << entry.package << ")";
    }
    return {};
}
} // namespace

std::filesystem::path DefaultFontFile() { return KnownFont("CJK"); }
std::filesystem::path LatinFontFile() { return KnownFont("Latin"); }

std::shared_ptr<const IFontEngine> TestFontEngine() { return std::make_shared<SdlTtfFontEngine>(); }

std::string LatinFontBytes() {
    // A file that cannot be read yields an empty string, as in DefaultFontBytes().
    auto bytes = ReadWholeFile(LatinFontFile());
    return bytes ? *bytes : std::string();
}

std::string DefaultFontBytes() {
    auto bytes = ReadWholeFile(DefaultFontFile());
    return bytes ? *bytes : std::string();
}

} // namespace lumbera::test
