/*
 * Tests a font engine built on SDL_ttf: single faces opened from bytes, and the default face, a
 * chain that takes each character from a font that has it. Widths, heights, fitted prefixes and
 * rendered pixels are mostly checked against one another and not against stored values, so the
 * tests rest on relations that hold for the fonts in use. Those are real font files, which must be
 * present on the machine. The fixture opens a CJK face and the default chain anew for each test;
 * the tests after it build their own engines to check errors, the choice of files and lifetimes.
 */
#include "backends/SdlTtfFontEngine.h"
#include "base/Utf8.h"
#include "support/FontFiles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace lumbera;
using namespace lumbera::test;

namespace {

// The pixel size of most measurements. Some tolerances scale with it (kSize * 0.1f is 3.2 pixels),
// others are fixed numbers of pixels that would need another look if it changed.
constexpr int kSize = 32;
// Four characters of three UTF-8 bytes each, 12 bytes in all. The byte counts expected of FitLine
// depend on this.
const std::string kChinese = "友情提示";

// The default CJK font opened from its bytes, and the client's default face (a Latin font chained before it).
class FontFace : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // without checking them.
    void SetUp() override {
        std::string error;
        face = engine.OpenFace(DefaultFontBytes(), error);
        ASSERT_NE(face, nullptr) << error;
        chain = engine.DefaultFace(error);
        ASSERT_NE(chain, nullptr) << error;
        // The default face can open and still report that an optional font is missing. An empty
        // error shows that the Latin font was found, which the tests of mixed text need.
        EXPECT_EQ(error, "");
    }
    float Width(const std::string& text, int size = kSize, FontStyle style = FontStyle::Normal) const {
        return face->MeasureLine(text, size, style).width;
    }
    // The same measurement through the chain: Latin letters come from the Latin font here, whereas
    // Width sees the CJK face alone.
    float ChainWidth(const std::string& text, FontStyle style = FontStyle::Normal) const {
        return chain->MeasureLine(text, kSize, style).width;
    }

    // Declared before the faces and therefore destroyed after them. FacesOutliveTheirEngine covers
    // the opposite order.
    SdlTtfFontEngine engine;
    std::unique_ptr<SdlTtfFontFace> face;
    std::shared_ptr<const IFontFace> chain;
};

TEST_F(FontFace, ChineseGlyphsAdvanceAboutOneEm) {
    // Each of the four ideographs is one em wide, give or take the face's spacing.
    EXPECT_NEAR(Width(kChinese) / 4, kSize, kSize * 0.1f);
    EXPECT_NEAR(Width("友"), kSize, kSize * 0.1f);
    EXPECT_NEAR(ChainWidth(kChinese), Width(kChinese), 0.5f);
}

// The CJK font has no Latin letters (each would be its one-em replacement box); the chain takes them from the
// Latin font, so they are narrower than ideographs and differ among themselves.
TEST_F(FontFace, LatinComesFromTheLatinFontAndIsNarrower) {
    EXPECT_FALSE(face->Provides(U'H'));
    EXPECT_TRUE(face->Provides(U'友'));
    float hello = ChainWidth("Hello");
    EXPECT_GT(hello, 0);
    // Five replacement boxes would take about five ems, some 160 pixels at size 32. Staying below
    // 0.8 of that shows that the letters did not come from the CJK font.
    EXPECT_LT(hello, 5 * Width("友") * 0.8f);
    EXPECT_LT(ChainWidth("l"), ChainWidth("W"));
    // Mixed text: each part measures with its own face.
    EXPECT_NEAR(ChainWidth("Hello" + kChinese), hello + Width(kChinese), 1.0f);
    // One line height for all of it, tall enough for both faces.
    TextExtent mixed = chain->MeasureLine("Hello" + kChinese, kSize, FontStyle::Normal);
    // The height belongs to the chain and not to the characters used, so a line of Latin text is
    // as high as a mixed one.
    EXPECT_EQ(mixed.height, chain->MeasureLine("Hello", kSize, FontStyle::Normal).height);
    EXPECT_GE(chain->Metrics(kSize).lineHeight, face->Metrics(kSize).lineHeight);
}

TEST_F(FontFace, WidthGrowsWithTextSizeAndBoldness) {
    EXPECT_LT(ChainWidth("Hello"), ChainWidth("Hello world"));
    EXPECT_LT(ChainWidth(kChinese), ChainWidth(kChinese + "Hello"));
    // The tolerance of 4 pixels leaves one for each character, since advances need not scale
    // exactly with the size.
    EXPECT_NEAR(Width(kChinese, 2 * kSize), 2 * Width(kChinese), 4);
    EXPECT_GT(ChainWidth("Hello", FontStyle::Bold), ChainWidth("Hello"));
}

// An empty line has no width but keeps its height, so it still takes up its place among other
// lines.
TEST_F(FontFace, EmptyTextIsNoWideButOneLineHigh) {
    TextExtent empty = face->MeasureLine("", kSize, FontStyle::Normal);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, face->MeasureLine("Hello", kSize, FontStyle::Normal).height);
}

TEST_F(FontFace, VerticalMetricsHoldTogether) {
    FontMetrics m = face->Metrics(kSize);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GE(m.descent, 0);
    // One pixel of slack allows for rounding in the three values.
    EXPECT_GE(m.lineHeight, m.ascent + m.descent - 1);
    EXPECT_LT(m.lineHeight, 2 * kSize);
    EXPECT_NEAR(face->Metrics(2 * kSize).lineHeight, 2 * m.lineHeight, 3);
}

TEST_F(FontFace, SizesOutOfRangeMeasureNothing) {
    // Zero, a negative size and the first size above the limit. Each query answers with zero or an
    // invalid image.
    for (int size : {0, -5, SdlTtfFontFace::kMaxPixelSize + 1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Width("Hello", size), 0);
        EXPECT_EQ(face->Metrics(size).lineHeight, 0);
        // 1000 pixels would be ample for this word at an ordinary size, so the 0 comes from the
        // refused size and not from lack of room.
        EXPECT_EQ(face->FitLine("Hello", size, FontStyle::Normal, 1000), 0u);
        EXPECT_FALSE(face->RenderLine("Hello", size, FontStyle::Normal).Valid());
    }
}

// More sizes than stay open: each reopens and measures as it did.
TEST_F(FontFace, SizesClosedForOthersMeasureTheSameWhenReopened) {
    std::vector<float> first;
    // Asks for twice as many sizes as a face keeps open, so some must be closed along the way. The
    // second pass repeats them from the smallest, and the widths must match exactly, with size 10
    // stored at index 0.
    for (int size = 10; size < 10 + 2 * SdlTtfFontFace::kMaxSizes; ++size) first.push_back(Width(kChinese, size));
    for (int size = 10; size < 10 + 2 * SdlTtfFontFace::kMaxSizes; ++size)
        EXPECT_EQ(Width(kChinese, size), first[size_t(size - 10)]) << size;
}

TEST_F(FontFace, FitLineEndsOnACharacterThatFits) {
    struct Case {
        std::string text;
        float maxWidth;
        size_t bytes;
    };
    // Measured and not taken as kSize, because the advance may differ from the nominal em and the
    // limits below are fractions of it.
    const float em = Width("友");
    // The extra pixel in the first case keeps rounding from dropping the last character. Half an
    // em holds no character at all, so the result is 0 and not part of a character's bytes.
    const Case cases[] = {
        {kChinese, 4 * em + 1, kChinese.size()},
        {kChinese, 2.5f * em, 6}, // two ideographs of three bytes each
        {kChinese, 0.5f * em, 0},
        {kChinese, 0, 0},
        {"", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.maxWidth));
        EXPECT_EQ(face->FitLine(c.text, kSize, FontStyle::Normal, c.maxWidth), c.bytes);
    }
    // Mixed text through the chain: the longest prefix whose width fits.
    std::string text = "Hello " + kChinese;
    // Each limit lies half a pixel to one side of a measured width. The text contains no "w", so
    // the first limit need not match the width of any prefix; the last is just too small for
    // "Hel", so the "l" has to be left out.
    for (float limit : {ChainWidth("Hello w") + 0.5f, ChainWidth("Hello 友") + 0.5f, ChainWidth("Hel") - 0.5f}) {
        size_t fits = chain->FitLine(text, kSize, FontStyle::Normal, limit);
        EXPECT_LE(ChainWidth(text.substr(0, fits)), limit);
        // Moves to the end of the next character: UTF-8 continuation bytes have the form 10xxxxxx,
        // so from 6, where 友 starts, this reaches 9. The prefix with that character must be too
        // wide, or FitLine stopped too early. None of the limits holds the whole text, so there is
        // a next character each time.
        size_t next = fits + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        EXPECT_GT(ChainWidth(text.substr(0, next)), limit);
    }
}

TEST_F(FontFace, RenderLineIsCoverageInWhiteOfTheLinesSize) {
    PixelImage image = face->RenderLine(kChinese, kSize, FontStyle::Normal);
    ASSERT_TRUE(image.Valid());
    TextExtent extent = face->MeasureLine(kChinese, kSize, FontStyle::Normal);
    EXPECT_EQ(image.width, int(extent.width));
    EXPECT_EQ(image.height, int(extent.height));
    bool inked = false;
    // Visits one pixel per step. Red must be 255 even where nothing is drawn, since the shape lies
    // in the alpha byte at i + 3.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        EXPECT_EQ(image.rgba[i], 255);
        if (image.rgba[i + 3] > 128) inked = true;
    }
    EXPECT_TRUE(inked);
    // An empty text measures one line high but has no width, so there is no image to draw.
    EXPECT_FALSE(face->RenderLine("", kSize, FontStyle::Normal).Valid());
    // The chain draws each part with its face, on one baseline, at the line's measured size.
    PixelImage mixed = chain->RenderLine("Hello" + kChinese, kSize, FontStyle::Normal);
    ASSERT_TRUE(mixed.Valid());
    TextExtent mixedExtent = chain->MeasureLine("Hello" + kChinese, kSize, FontStyle::Normal);
    EXPECT_NEAR(mixed.width, mixedExtent.width, 1);
    EXPECT_EQ(mixed.height, int(mixedExtent.height));
}

// Glyphs drawn one by one at their pen positions on one baseline give the line RenderLine draws: most inked
// pixels of one are inked in the other.
TEST_F(FontFace, GlyphsPlacedByTheirAdvancesMakeTheRenderedLine) {
    // The second text takes glyphs from both fonts, and its "g" reaches below the baseline, so a
    // wrong baseline or a wrong offset would show.
    for (const std::string& text : {std::string("Hello"), "Ag" + kChinese}) {
        SCOPED_TRACE(text);
        PixelImage line = chain->RenderLine(text, kSize, FontStyle::Normal);
        ASSERT_TRUE(line.Valid());
        // Starts fully clear and has the line's own size, so both images can be compared at the
        // same index.
        PixelImage composed{line.width, line.height, std::vector<uint8_t>(line.rgba.size(), 0)};
        // Rows count downwards from the top of the line, and glyph.top counts upwards from the
        // baseline. With an ascent of 30 and a top of 24, the glyph's first row lands on row 6.
        const int baseline = int(chain->Metrics(kSize).ascent);
        float pen = 0;
        char32_t previous = 0;
        // The loop has no step of its own: DecodeUtf8 moves the position past the character it
        // reads.
        for (size_t at = 0; at < text.size();) {
            const char32_t c = DecodeUtf8(text, at);
            // Kerning belongs between two characters, so it is added before the glyph is placed.
            // Zero marks the start of the line, where there is no left neighbour.
            if (previous) pen += chain->Kerning(previous, c, kSize, FontStyle::Normal);
            previous = c;
            GlyphBitmap glyph;
            ASSERT_TRUE(chain->Glyph(c, kSize, FontStyle::Normal, glyph));
            for (int y = 0; y < glyph.image.height; ++y)
                for (int x = 0; x < glyph.image.width; ++x) {
                    const int lx = int(pen) + glyph.left + x, ly = baseline - glyph.top + y;
                    // A glyph's bitmap may reach past the line's edges. Those pixels are skipped,
                    // which keeps the index below in range.
                    if (lx < 0 || ly < 0 || lx >= line.width || ly >= line.height) continue;
                    uint8_t& a = composed.rgba[(size_t(ly) * size_t(line.width) + size_t(lx)) * 4 + 3];
                    // Bitmaps of neighbouring glyphs can overlap. Taking the larger alpha keeps a
                    // later glyph's clear pixels from erasing ink already there.
                    a = std::max(a, glyph.image.rgba[(size_t(y) * size_t(glyph.image.width) + size_t(x)) * 4 + 3]);
                }
            pen += glyph.advance;
        }
        EXPECT_NEAR(pen, line.width, 2);
        int inked = 0, both = 0;
        // Starts at 3 to read alpha bytes alone. The composed image needs just 64 where the line
        // has 128 or more, because cutting the pen to whole pixels can shift an edge and weaken
        // its coverage.
        for (size_t i = 3; i < line.rgba.size(); i += 4) {
            if (line.rgba[i] < 128) continue;
            ++inked;
            if (composed.rgba[i] >= 64) ++both;
        }
        // Requires a fair amount of ink first, so that the ratio below does not rest on a handful
        // of pixels.
        EXPECT_GT(inked, 50);
        // Multiplying before dividing keeps the integer result useful: 200 inked pixels give 180,
        // so at least 181 must match.
        EXPECT_GT(both, inked * 9 / 10);
    }
    // A space draws nothing but moves the pen; sizes out of range draw no glyph.
    GlyphBitmap space;
    ASSERT_TRUE(chain->Glyph(U' ', kSize, FontStyle::Normal, space));
    EXPECT_FALSE(space.image.Valid());
    EXPECT_GT(space.advance, 0);
    GlyphBitmap none;
    EXPECT_FALSE(face->Glyph(U'友', 0, FontStyle::Normal, none));
    EXPECT_FALSE(face->Glyph(U'友', SdlTtfFontFace::kMaxPixelSize + 1, FontStyle::Normal, none));
}

// Open reports failure by returning null and filling the error, so a caller can show the reason.
TEST(FontEngine, BytesThatAreNoFontOpenNoFaceAndSayWhy) {
    SdlTtfFontEngine engine;
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "the file is empty"},
        {BrokenFontBytes(), "not a TrueType or OpenType font"},
        {"plain text", "not a TrueType or OpenType font"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(engine.Open(c.bytes, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FontEngine, DefaultFaceIsTheFirstFileThatOpensOfEachEntry) {
    TempDir dir;
    const std::string broken = dir.Write("broken.ttf", BrokenFontBytes()).string();
    const std::string missing = (dir.Path() / "missing.ttf").string();
    const std::string cjk = DefaultFontFile().string();
    const std::string latin = LatinFontFile().string();
    struct Case {
        const char* what;
        std::vector<DefaultFontFiles> fonts;
        bool found;
        std::string note; // what the error starts with; empty: none
    };
    // An entry gives the name used in messages, its files in order of preference, whether it is
    // needed, and the Debian package to suggest. Missing and broken files are passed over while a
    // later one opens. Without any usable file, an optional entry leaves a note and a needed one
    // leaves no face. When one file is missing and another broken, the message is about the broken
    // one.
    const Case cases[] = {
        {"first that exists and opens", {{"CJK", {missing, broken, cjk}, true, "p"}}, true, ""},
        {"none opens",
         {{"CJK", {missing, broken}, true, "p"}},
         false,
         "Failed to open the CJK font '" + broken + "': not a TrueType"},
        {"skips missing files", {{"CJK", {missing, cjk}, true, "p"}}, true, ""},
        {"chain of two", {{"Latin", {latin}, false, "q"}, {"CJK", {cjk}, true, "p"}}, true, ""},
        {"optional one missing",
         {{"Latin", {missing}, false, "fonts-x"}, {"CJK", {cjk}, true, "p"}},
         true,
         "No Latin font found at '" + missing + "' (Debian's fonts-x has one); text uses the other default fonts"},
        {"needed one missing",
         {{"Latin", {latin}, false, "q"}, {"CJK", {missing}, true, "fonts-y"}},
         false,
         "No CJK font found at '" + missing + "' (Debian's fonts-y has one)"},
        {"named files", SdlTtfFontEngine::NamedDefaultFonts({missing}), false,
         "No default font found at '" + missing + "'"},
        {"nothing named", {}, false, "No default font: no font files were named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, because an engine keeps the outcome of its first search.
        SdlTtfFontEngine engine(c.fonts);
        std::string error;
        auto face = engine.DefaultFace(error);
        EXPECT_EQ(face != nullptr, c.found) << error;
        // The error is checked whether or not a face was found, since a missing optional font
        // leaves a note beside a working face.
        if (c.note.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error.rfind(c.note, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        if (face) {
            EXPECT_GT(face->MeasureLine("友", kSize, FontStyle::Normal).width, 0);
        }
        std::string again;
        // The second request must give the same pointer and, below, the same text, so failures and
        // notes are kept as well as faces.
        EXPECT_EQ(engine.DefaultFace(again), face); // looked for once
        EXPECT_EQ(again, error);
    }
}

TEST(FontEngine, KnownFontsAreDebiansWithTheDroidFallbackFontForChinese) {
    auto known = SdlTtfFontEngine::KnownDefaultFonts();
    // Order matters: the optional font comes first in the chain and the needed CJK font second,
    // and the checks below rely on those positions.
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[1].what, "CJK");
    EXPECT_TRUE(known[1].needed);
    EXPECT_EQ(known[1].files.at(0), "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    EXPECT_FALSE(known[0].needed);
    // This machine has them (the install script puts them there), so the client's text measures.
    std::string error;
    EXPECT_NE(SdlTtfFontEngine().DefaultFace(error), nullptr) << error;
    EXPECT_EQ(error, "");
}

TEST(FontEngine, FacesOutliveTheirEngine) {
    std::unique_ptr<IFontFace> face;
    std::shared_ptr<const IFontFace> fallback;
    {
        // The engine is destroyed at the end of this block, before either face is used. Sizes 40
        // and 41 are first asked for after that, so a face must be able to open a new size without
        // its engine.
        SdlTtfFontEngine engine;
        std::string error;
        face = engine.Open(DefaultFontBytes(), error);
        fallback = engine.DefaultFace(error);
    }
    ASSERT_NE(face, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_GT(face->MeasureLine("Hello", 40, FontStyle::Normal).width, 0);
    EXPECT_GT(fallback->MeasureLine("Hello", 41, FontStyle::Italic).width, 0);
}

} // namespace
