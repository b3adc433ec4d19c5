/*
 * Measures, fits and draws a line of text with several font faces by cutting it into runs, each
 * shown by one face. FaceFor picks the face for a character and Runs groups neighbours with the
 * same pick; measuring adds up the runs' widths, and drawing renders each run apart and copies the
 * results side by side on a common baseline. The run buffer is shared by these const methods, so a
 * list from Runs lasts only until the next call.
 */
#include "backends/FontChainFace.h"

#include "backends/LineText.h"

#include <algorithm>

namespace lumbera {

FontChainFace::FontChainFace(std::vector<std::shared_ptr<const SdlTtfFontFace>> faces) : faces_(std::move(faces)) {}

// The order of the chain is the priority. Index 0 also comes back for an empty chain, so it is no
// proof that a face exists.
size_t FontChainFace::FaceFor(char32_t codePoint) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->Provides(codePoint)) return i;
    return 0;
}

const std::vector<FontChainFace::Run>& FontChainFace::Runs(std::string_view utf8) const {
    runs_.clear();
    size_t at = 0;
    // DecodeUtf8 moves at past the character. Two Latin letters, a three-byte CJK character and
    // another letter give the runs 0..2, 2..5 and 5..6, with the faces 0, 1 and 0 of a Latin and
    // CJK chain.
    while (at < utf8.size()) {
        size_t begin = at;
        size_t face = FaceFor(DecodeUtf8(utf8, at));
        if (!runs_.empty() && runs_.back().face == face)
            runs_.back().end = at;
        else
            runs_.push_back({face, begin, at});
    }
    return runs_;
}

FontMetrics FontChainFace::Metrics(int pixelSize) const {
    FontMetrics out;
    for (const auto& face : faces_) {
        FontMetrics m = face->Metrics(pixelSize);
        out.ascent = std::max(out.ascent, m.ascent);
        out.descent = std::max(out.descent, m.descent);
        out.lineHeight = std::max(out.lineHeight, m.lineHeight);
    }
    return out;
}

TextExtent FontChainFace::MeasureLine(std::string_view utf8, int pixelSize, FontStyle style) const {
    FontMetrics m = Metrics(pixelSize);
    if (m.lineHeight <= 0) return {};
    TextExtent out{0, m.ascent + m.descent};
    for (const Run& run : Runs(utf8))
        out.width += faces_[run.face]->MeasureLine(utf8.substr(run.begin, run.end - run.begin), pixelSize, style).width;
    return out;
}

size_t FontChainFace::FitLine(std::string_view utf8, int pixelSize, FontStyle style, float maxWidth) const {
    return FitPrefix(utf8, maxWidth,
                     [&](size_t bytes) { return MeasureLine(utf8.substr(0, bytes), pixelSize, style).width; });
}

bool FontChainFace::Glyph(char32_t codePoint, int pixelSize, FontStyle style, GlyphBitmap& out) const {
    // Bitmaps sit on the baseline, so a glyph of any face of the chain lines up with the others.
    return !faces_.empty() && faces_[FaceFor(codePoint)]->Glyph(codePoint, pixelSize, style, out);
}

float FontChainFace::Kerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const {
    if (faces_.empty()) return 0;
    const size_t face = FaceFor(left);
    return face == FaceFor(right) ? faces_[face]->Kerning(left, right, pixelSize, style) : 0.0f;
}

PixelImage FontChainFace::RenderLine(std::string_view utf8, int pixelSize, FontStyle style) const {
    FontMetrics m = Metrics(pixelSize);
    std::vector<std::pair<PixelImage, int>> parts; // each run drawn, and how far down its top lies
    int width = 0;
    for (const Run& run : Runs(utf8)) {
        const SdlTtfFontFace& face = *faces_[run.face];
        PixelImage part = face.RenderLine(utf8.substr(run.begin, run.end - run.begin), pixelSize, style);
        if (!part.Valid()) continue;
        width += part.width;
        // A face with a smaller ascent starts lower: with ascents of 20 for the chain and 16 for
        // the face, its top goes to row 4.
        parts.emplace_back(std::move(part), int(m.ascent - face.Metrics(pixelSize).ascent));
    }
    const int height = int(m.ascent + m.descent);
    if (parts.empty() || width <= 0 || height <= 0 || width > SdlTtfFontFace::kMaxImageSide) return {};
    PixelImage out;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    int x = 0;
    for (const auto& [part, top] : parts) {
        for (int y = 0; y < part.height; ++y) {
            int row = y + top;
            // A part taller than the line is cut rather than written past the buffer.
            if (row < 0 || row >= height) continue;
            std::copy_n(&part.rgba[size_t(y) * size_t(part.width) * 4], size_t(part.width) * 4,
                        &out.rgba[(size_t(row) * size_t(width) + size_t(x)) * 4]);
        }
        x += part.width;
    }
    // Pixels no run covers are white too, fully transparent: the drawing tints the whole image.
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
    return out;
}

} // namespace lumbera
