/*
 * Opens font faces from bytes and finds a default face among lists of font files. The first
 * DefaultFace call runs FindDefault, which has OpenDefault try each entry's files and joins the
 * faces it gets into one. The outcome is kept, failure included, so font files installed later are
 * not noticed by the same engine. Every face is opened with the shared library_; if that could not
 * be acquired, the stored libraryError_ is reported instead.
 */
#include "backends/SdlTtfFontEngine.h"
#include "base/FileRead.h"
#include "base/Quoted.h"

#include "backends/FontChainFace.h"
#include "backends/TtfLibrary.h"

#include <filesystem>

namespace lumbera {

// Paths are in order of preference, and the first that opens wins. The flag after them is needed:
// without a Latin font the engine carries on with a note, without a CJK font there is no default
// face.
std::vector<DefaultFontFiles> SdlTtfFontEngine::KnownDefaultFonts() {
    return {
        {"Latin",
         {
             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",                  // fonts-dejavu-core
             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", // fonts-liberation2
             "/usr/share/fonts/truetype/freefont/FreeSans.ttf",                  // fonts-freefont-ttf
         },
         false,
         "fonts-dejavu-core"},
        {"CJK",
         {
             "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", // fonts-droid-fallback
             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",    // fonts-noto-cjk
             "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",            // fonts-wqy-microhei
             "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",              // fonts-wqy-zenhei
             "/usr/share/fonts/truetype/arphic/uming.ttc",                // fonts-arphic-uming
         },
         true,
         "fonts-droid-fallback"},
    };
}

// Each file becomes an entry of its own and is needed, so one that does not open leaves no default
// face. With no package given, the message has no install hint.
std::vector<DefaultFontFiles> SdlTtfFontEngine::NamedDefaultFonts(const std::vector<std::string>& files) {
    std::vector<DefaultFontFiles> out;
    for (const std::string& file : files) out.push_back({"default", {file}, true, ""});
    return out;
}

// libraryError_ is handed to Acquire while the members are being initialised, so the class has to
// declare it before library_.
SdlTtfFontEngine::SdlTtfFontEngine(std::vector<DefaultFontFiles> defaultFonts)
    : library_(TtfLibrary::Acquire(libraryError_)), defaultFonts_(std::move(defaultFonts)) {}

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
    // error is overwritten on each call and may be non-empty beside a good face, when it only
    // tells which optional fonts are missing. Test the returned pointer to detect failure.
    error = defaultNote_;
    return default_;
}

std::shared_ptr<const SdlTtfFontFace> SdlTtfFontEngine::OpenDefault(const DefaultFontFiles& entry,
                                                                    std::string& why) const {
    std::string looked;
    std::string firstFailure; // a file that is there but does not open
    for (const std::string& path : entry.files) {
        looked += (looked.empty() ? "" : ", ") + Quoted(path);
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string failure;
        auto bytes = ReadWholeFile(path, &failure);
        // failure is filled by whichever step went wrong, the reading or the opening.
        if (std::shared_ptr<const SdlTtfFontFace> face = bytes ? OpenFace(std::move(*bytes), failure) : nullptr)
            return face;
        if (firstFailure.empty())
            firstFailure = "Failed to open the " + entry.what + " font " + Quoted(path) + ": " + failure;
    }
    // A file that is present but broken is reported ahead of the list of places searched, since it
    // says more about the cause.
    if (!firstFailure.empty())
        why = firstFailure;
    else if (entry.files.empty())
        why = "No " + entry.what + " font found: no font file was named";
    else
        why = "No " + entry.what + " font found at " + looked +
              (entry.package.empty() ? "" : " (Debian's " + entry.package + " has one)");
    return nullptr;
}

void SdlTtfFontEngine::FindDefault() const {
    // Set before the search, so that the early returns below also count as having looked.
    defaultLooked_ = true;
    std::vector<std::shared_ptr<const SdlTtfFontFace>> faces;
    std::string notes;
    for (const DefaultFontFiles& entry : defaultFonts_) {
        std::string why;
        if (auto face = OpenDefault(entry, why)) {
            faces.push_back(std::move(face));
            continue;
        }
        // One missing needed font discards the faces already opened and the notes collected so
        // far: default_ stays null and only this reason is reported.
        if (entry.needed) {
            defaultNote_ = why;
            return;
        }
        notes += (notes.empty() ? "" : "; ") + why;
    }
    // Reached with no faces when every entry was optional and failed, or when there were no
    // entries at all.
    if (faces.empty()) {
        defaultNote_ = notes.empty() ? "No default font: no font files were named" : notes;
        return;
    }
    defaultNote_ = notes.empty() ? "" : notes + "; text uses the other default fonts alone";
    // A single face is used directly. Several are chained in the order of defaultFonts_, so with
    // the known fonts Latin comes before CJK.
    if (faces.size() == 1)
        default_ = std::move(faces[0]);
    else
        default_ = std::make_shared<FontChainFace>(std::move(faces));
}

} // namespace lumbera
