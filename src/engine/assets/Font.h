#pragma once

#include "engine/scene/Asset.h"
#include "platform_if/FontEngine.h"

#include <memory>
#include <string>
#include <string_view>

namespace lumbera {

// A font face: from a TrueType or OpenType file of a bundle or the built-in resources, or the engine's
// default face. Sizes are in pixels. The face is opened through the engine's font engine service.
class Font : public Asset {
    LUMBERA_TYPE(Font, Asset)
public:
    Font(Engine& engine, std::string name, std::shared_ptr<const IFontFace> face);

    // Opens font file bytes. Null with error when they are no font or no font engine is wired.
    static Font* Open(Engine& engine, std::string name, std::string bytes, std::string& error);
    // The engine's default font ("Default": the font engine's default face, covering Chinese as well as Latin),
    // made on first use and again after it was destroyed. Null when there is none: the first call per engine
    // then writes one warning saying why and that such text measures as zero size (and one saying what the
    // face lacks when the font engine has such a note).
    static Font* Default(Engine& engine);

    FontMetrics Metrics(int pixelSize) const { return face_->Metrics(pixelSize); }
    TextExtent MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const {
        return face_->MeasureLine(utf8, pixelSize, style);
    }
    size_t FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const {
        return face_->FitLine(utf8, pixelSize, style, maxWidth);
    }
    const IFontFace& Face() const { return *face_; }

private:
    std::shared_ptr<const IFontFace> face_;
};

} // namespace lumbera
