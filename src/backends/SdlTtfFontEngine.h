#pragma once

#include "backends/SdlTtfFontFace.h"
#include "platform_if/FontEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class TtfLibrary;

// The font engine over SDL_ttf (FreeType). It holds SDL_ttf for as long as it or a face it opened lives.
// The default face is looked for once, at the first DefaultFace call: the first of the given files that
// opens as a font. Used from one thread at a time.
class SdlTtfFontEngine : public IFontEngine {
public:
    // The CJK-capable fonts of Debian's font packages, the one of fonts-droid-fallback first.
    static std::vector<std::string> KnownDefaultFontPaths();

    explicit SdlTtfFontEngine(std::vector<std::string> defaultFontPaths = KnownDefaultFontPaths());
    ~SdlTtfFontEngine() override;

    std::unique_ptr<IFontFace> Open(std::string bytes, std::string& error) const override;
    std::shared_ptr<const IFontFace> DefaultFace(std::string& error) const override;

    // Open with the concrete face, for callers that reach SDL_ttf through it.
    std::unique_ptr<SdlTtfFontFace> OpenFace(std::string bytes, std::string& error) const;

private:
    void FindDefault() const;

    std::shared_ptr<TtfLibrary> library_;
    std::string libraryError_;
    std::vector<std::string> defaultPaths_;
    mutable bool defaultLooked_ = false;
    mutable std::shared_ptr<const IFontFace> default_;
    mutable std::string defaultError_;
};

} // namespace lumbera
