#include "engine/ui/TextLayout.h"

#include "engine/assets/Font.h"

#include <algorithm>

namespace lumbera {

namespace {

bool CharacterStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t NextCharacter(std::string_view s, size_t at) {
    ++at;
    while (at < s.size() && !CharacterStart(s[at])) ++at;
    return at;
}

// Whether the character at `at` is one lines may break before and after: the scripts written without spaces
// between words (CJK ideographs, kana, hangul, their punctuation and full-width forms), which UTF-8 starts
// from U+2E80 with a lead byte of E2 BA or above.
bool BreaksAnywhere(std::string_view s, size_t at) {
    auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 >= 0xE3 && b0 <= 0xEF) return true;
    if (b0 == 0xE2 && at + 1 < s.size()) return static_cast<unsigned char>(s[at + 1]) >= 0xBA;
    return b0 == 0xF0 && at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) >= 0xA0; // U+20000 on
}

// The byte count of the first wrapped line of `line`, which is too wide as a whole and of which `fits` bytes fit.
size_t WrapPoint(std::string_view line, size_t fits) {
    if (fits == 0) return NextCharacter(line, 0); // not even one character fits: it goes alone
    if (fits < line.size() && line[fits] == ' ') return fits;
    size_t best = 0;
    for (size_t at = 0; at < fits; at = NextCharacter(line, at)) {
        if (line[at] == ' ' && at > 0) best = at;
        if (BreaksAnywhere(line, at)) {
            if (at > 0) best = at;
            size_t after = NextCharacter(line, at);
            if (after <= fits) best = after;
        }
    }
    return best > 0 ? best : fits;
}

void AddLine(TextLayout& layout, std::string_view text, size_t begin, size_t length, const Font* font,
             const TextLayoutSettings& s) {
    float width = font && length ? font->MeasureLine(text.substr(begin, length), s.fontSize, s.style).width : 0;
    layout.lines.push_back({begin, length, width});
    layout.widest = std::max(layout.widest, width);
}

void AddWrapped(TextLayout& layout, std::string_view text, size_t begin, size_t end, const Font* font,
                const TextLayoutSettings& s) {
    if (!font || s.wrapWidth <= 0) return AddLine(layout, text, begin, end - begin, font, s);
    while (true) {
        std::string_view rest = text.substr(begin, end - begin);
        size_t fits = font->FitLine(rest, s.fontSize, s.style, s.wrapWidth);
        if (fits >= rest.size()) return AddLine(layout, text, begin, rest.size(), font, s);
        size_t cut = WrapPoint(rest, fits);
        size_t shown = cut;
        while (shown > 0 && rest[shown - 1] == ' ') --shown; // spaces at a wrap take no room
        AddLine(layout, text, begin, shown, font, s);
        begin += cut;
        while (begin < end && text[begin] == ' ') ++begin;
        if (begin == end) return;
    }
}

} // namespace

TextLayout LayOutText(std::string_view text, const Font* font, const TextLayoutSettings& settings) {
    TextLayout layout;
    if (font) {
        FontMetrics m = font->Metrics(settings.fontSize);
        layout.lineHeight = m.lineHeight * settings.lineSpacing;
        layout.ascent = m.ascent;
    }
    if (text.empty()) return layout;
    size_t begin = 0;
    while (true) {
        size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos) {
            AddWrapped(layout, text, begin, text.size(), font, settings);
            return layout;
        }
        AddWrapped(layout, text, begin, end, font, settings);
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace lumbera
