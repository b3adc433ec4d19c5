#include "backends/SdlTtfFontEngine.h"
#include "base/FileRead.h"
#include "base/Quoted.h"

#include "backends/TtfLibrary.h"

#include <filesystem>

namespace lumbera {

std::vector<std::string> SdlTtfFontEngine::KnownDefaultFontPaths() {
    return {
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", // fonts-droid-fallback
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",    // fonts-noto-cjk
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",            // fonts-wqy-microhei
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",              // fonts-wqy-zenhei
        "/usr/share/fonts/truetype/arphic/uming.ttc",                // fonts-arphic-uming
    };
}

SdlTtfFontEngine::SdlTtfFontEngine(std::vector<std::string> defaultFontPaths)
    : library_(TtfLibrary::Acquire(libraryError_)), defaultPaths_(std::move(defaultFontPaths)) {}

SdlTtfFontEngine::~SdlTtfFontEngine() = default;

std::unique_ptr<SdlTtfFontFace> SdlTtfFontEngine::OpenFace(std::string bytes, std::string& error) const {
    if (!library_) {
        error = libraryError_;
        return nullptr;
    }
    return SdlTtfFontFace::Open(library_, std::move(bytes), error);
}

std::unique_ptr<IFontFace> SdlTtfFontEngine::Open(std::string bytes, std::string& error) const {
    return OpenFace(std::move(bytes), error);
}

std::shared_ptr<const IFontFace> SdlTtfFontEngine::DefaultFace(std::string& error) const {
    if (!defaultLooked_) FindDefault();
    if (!default_) error = defaultError_;
    return default_;
}

void SdlTtfFontEngine::FindDefault() const {
    defaultLooked_ = true;
    std::string firstFailure;
    std::string looked;
    for (const std::string& path : defaultPaths_) {
        looked += (looked.empty() ? "" : ", ") + Quoted(path);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        std::string why;
        auto bytes = ReadWholeFile(path, &why);
        std::unique_ptr<IFontFace> face = bytes ? Open(std::move(*bytes), why) : nullptr;
        if (face) {
            default_ = std::move(face);
            return;
        }
        if (firstFailure.empty()) firstFailure = "Failed to open the default font " + Quoted(path) + ": " + why;
    }
    if (!firstFailure.empty())
        defaultError_ = firstFailure;
    else if (defaultPaths_.empty())
        defaultError_ = "No default font found: no font file was named";
    else
        defaultError_ = "No default font found at " + looked +
                        (defaultPaths_ == KnownDefaultFontPaths() ? " (Debian's fonts-droid-fallback has one)" : "");
}

} // namespace lumbera
