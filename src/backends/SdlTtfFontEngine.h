#pragma once

#include "backends/SdlTtfFontFace.h"
#include "platform_if/FontEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class TtfLibrary;

// One face of the default font: the first of its files that opens.
struct DefaultFontFiles {
    std::string what;               // what the face is for, in messages: "CJK", "Latin", a file name
    std::vector<std::string> files; // tried in order
    // Without a needed face there is no default font; a face that is not needed is left out with a note.
    bool needed = true;
    std::string package; // the Debian package that has one, for messages; may be empty
};

// The font engine over SDL_ttf (FreeType). It holds SDL_ttf for as long as it or a face it opened lives.
// The default face is looked for once, at the first DefaultFace call: the faces of the list chained in its
// order (a character goes to the first that has it), or the one face when only one opens. Used from one
// thread at a time.
class SdlTtfFontEngine : public IFontEngine {
public:
    // Debian's fonts: a Latin face first (fonts-dejavu-core and others; not needed, since the CJK fonts draw
    // some Latin too), then the needed CJK face (fonts-droid-fallback's first, which has no Latin letters).
    static std::vector<DefaultFontFiles> KnownDefaultFonts();
    // Font files named by the user: each one needed, chained in the order given.
    static std::vector<DefaultFontFiles> NamedDefaultFonts(const std::vector<std::string>& files);

    explicit SdlTtfFontEngine(std::vector<DefaultFontFiles> defaultFonts = KnownDefaultFonts());
    ~SdlTtfFontEngine() override;

    std::unique_ptr<IFontFace> Open(std::string bytes, std::string& error) const override;
    // With a face, error holds a note when a face that is not needed was left out.
    std::shared_ptr<const IFontFace> DefaultFace(std::string& error) const override;

    // Open with the concrete face, for callers that reach SDL_ttf through it.
    std::unique_ptr<SdlTtfFontFace> OpenFace(std::string bytes, std::string& error) const;

private:
    void FindDefault() const;
    // The face of one entry, or null with why (one line).
    std::shared_ptr<const SdlTtfFontFace> OpenDefault(const DefaultFontFiles& entry, std::string& why) const;

    std::shared_ptr<TtfLibrary> library_;
    std::string libraryError_;
    std::vector<DefaultFontFiles> defaultFonts_;
    mutable bool defaultLooked_ = false;
    mutable std::shared_ptr<const IFontFace> default_;
    mutable std::string defaultNote_; // why there is none, or what it lacks
};

} // namespace lumbera
