/*
 * Creates font assets from file bytes or from the font engine's default face. The default is kept
 * in a slot held per engine, which also remembers a failed lookup and whether the note was logged.
 */
#include "engine/assets/Font.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

namespace lumbera {

namespace {
// The engine's default font, and what its lookup said.
struct DefaultFontSlot {
    Ref<Font> font;
    bool missing = false; // there is none; not looked for again
    bool told = false;    // the lookup's note was written
};
} // namespace

Font::Font(Engine& engine, std::string name, std::shared_ptr<const IFontFace> face)
    : Asset(engine, std::move(name)), face_(std::move(face)) {}

// The error comes from the service slot when no font engine is wired, otherwise from the font
// engine itself.
Font* Font::Open(Engine& engine, std::string name, std::string bytes, std::string& error) {
    const ServiceSlot<const IFontEngine>& fonts = engine.GetServices().fonts;
    if (!fonts.Wired()) {
        error = fonts.MissingMessage();
        return nullptr;
    }
    std::unique_ptr<IFontFace> face = fonts.Get().Open(std::move(bytes), error);
    if (!face) return nullptr;
    return engine.CreateAsset<Font>(std::move(name), std::move(face));
}

Font* Font::Default(Engine& engine) {
    DefaultFontSlot& slot = engine.Singleton<DefaultFontSlot>();
    // The reference gives null once the font has been destroyed, and the code below then makes a
    // new one.
    if (Font* font = slot.font.Get()) return font;
    if (slot.missing) return nullptr;
    const ServiceSlot<const IFontEngine>& fonts = engine.GetServices().fonts;
    std::string note;
    std::shared_ptr<const IFontFace> face;
    if (!fonts.Wired())
        note = fonts.MissingMessage();
    else
        face = fonts.Get().DefaultFace(note);
    if (!face) {
        // Latches the failure, so later calls return null without another lookup or warning.
        slot.missing = true;
        engine.GetLog().Warning(note + "; text without a font of its own measures as zero size");
        return nullptr;
    }
    if (!note.empty() && !slot.told) engine.GetLog().Warning(note);
    // Set even when there was no note, so a font made again later logs nothing.
    slot.told = true;
    Font* font = engine.CreateAsset<Font>("Default", std::move(face));
    slot.font = font;
    return font;
}

} // namespace lumbera
