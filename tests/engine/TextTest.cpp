/*
 * Checks how a text label measures, wraps and truncates its text, and how it reports bad values.
 * Most tests share one label on a rectangle, with a test font engine wired in as the source of the
 * default font; they change the label through its setters and read back sizes or the layout.
 * Expected sizes are written in ems and line heights taken from the font in use, so no pixel
 * widths are fixed. The last test builds engines of its own, without a usable font, and expects
 * zero sizes and a single warning.
 */
#include "engine/ui/Text.h"
#include "backends/SdlTtfFontEngine.h"
#include "engine/assets/Font.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/UiComponents.h"
#include "support/FontFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

using namespace lumbera;

namespace {

// Four ideographs of three UTF-8 bytes each, so 12 bytes. The difference matters wherever lines
// are cut out by byte offsets.
const std::string kTip = "友情提示";

// A label on a UI rectangle, measured with the client's default font.
class TextTest : public ::testing::Test {
protected:
    TextTest() {
        // Without this the label has no default font and measures as zero size, as the last test
        // shows.
        engine.GetServices().fonts.Wire(test::TestFontEngine());
        RegisterUiComponents(engine.ComponentTypes());
        SceneObject* o = engine.CreateObject("Label");
        rect = o->AddComponent<RectTransform>();
        text = o->AddComponent<Text>();
    }
    // The default font's line height at the label's size.
    float LineHeight() { return Font::Default(engine)->Metrics(text->FontSize()).lineHeight; }
    // One em equals the font size. It is read anew at each call, so a test that changes the size
    // must do so before computing its expectations.
    float Em() const { return float(text->FontSize()); }

    Engine engine;
    LogCapture log{engine.GetLog()};
    RectTransform* rect = nullptr;
    Text* text = nullptr;
};

TEST_F(TextTest, DefaultsAreThoseOfALabel) {
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->FontSize(), 14);
    // No font is set on the label, yet the next line finds one in use: GetFont tells what was
    // assigned, FontInUse what is measured with.
    EXPECT_EQ(text->GetFont(), nullptr);
    EXPECT_EQ(text->FontInUse(), Font::Default(engine));
    EXPECT_EQ(text->Alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(text->HorizontalOverflow(), HorizontalWrapMode::Wrap);
    EXPECT_EQ(text->VerticalOverflow(), VerticalWrapMode::Truncate);
    EXPECT_EQ(text->LineSpacing(), 1.0f);
    EXPECT_EQ(text->GetFontStyle(), FontStyle::Normal);
    EXPECT_EQ(text->Color(), glm::vec4(1));
}

TEST_F(TextTest, PreferredSizesComeFromTheFontsMetrics) {
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetFontSize(20);
    text->SetText(kTip);
    const float tip = text->PreferredWidth();
    // At size 20 this is 80, give or take 8, which leaves room for fonts whose ideographs are not
    // exactly one em wide.
    EXPECT_NEAR(tip, 4 * Em(), 0.1f * 4 * Em()); // four ideographs of about one em
    EXPECT_FLOAT_EQ(text->PreferredHeight(), LineHeight());

    text->SetText("Hello");
    const float hello = text->PreferredWidth();
    EXPECT_GT(hello, 0);
    EXPECT_LT(hello, 5 * Em() * 0.8f); // Latin letters are narrower than ideographs

    text->SetText("Hello" + kTip);
    // Widths add up to within one unit, which allows for rounding where the two scripts meet.
    EXPECT_NEAR(text->PreferredWidth(), hello + tip, 1);

    // Explicit line breaks: the widest line, and every line's height.
    text->SetText("Hello\n" + kTip + "\r\nHi");
    // "\r\n" counts as one break, so there are three lines, and the ideographs make the middle one
    // the widest.
    EXPECT_FLOAT_EQ(text->PreferredWidth(), tip);
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 3 * LineHeight());
    text->SetLineSpacing(1.5f);
    // The spacing scales the height of all lines, including the last: 3 lines at 1.5 give 4.5 line
    // heights.
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 3 * LineHeight() * 1.5f);
    text->SetLineSpacing(1);
    text->SetText("Hello\n");
    EXPECT_FLOAT_EQ(text->PreferredHeight(), 2 * LineHeight()); // a trailing break starts an empty line

    text->SetText("");
    EXPECT_EQ(text->PreferredWidth(), 0);
    // Empty text has no height at all, unlike "Hello\n" above, whose empty second line counts.
    EXPECT_EQ(text->PreferredHeight(), 0);

    text->SetText("Hello");
    text->SetFontSize(40);
    // The size went from 20 to 40, so the width doubles. The tolerance of 3 covers glyph widths
    // that are rounded at each size.
    EXPECT_NEAR(text->PreferredWidth(), 2 * hello, 3);
    text->SetFontStyle(FontStyle::Bold);
    EXPECT_GT(text->PreferredWidth(), 2 * hello);
}

// Reading the sizes every frame measures once until something that changes them changes.
TEST_F(TextTest, UnchangedTextIsMeasuredOnce) {
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetText("Hello " + kTip);
    const float width = text->PreferredWidth();
    // Taken after the first read, so the count already includes the one measurement that is
    // allowed.
    const size_t once = text->Measurements();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(text->PreferredWidth(), width);
        text->PreferredHeight();
        // Steps the engine as a running client would, to show that a passing frame does not
        // discard the stored sizes.
        engine.Step(0.02);
    }
    // Setting an equal text must not count as a change, or code that assigns its label every frame
    // would measure every frame.
    text->SetText("Hello " + kTip);                        // the same text
    text->SetColor({1, 0, 0, 1});                          // no bearing on the size
    text->SetAlignment(TextAnchor::MiddleCenter);          // nor this
    text->SetVerticalOverflow(VerticalWrapMode::Overflow); // nor this
    text->PreferredWidth();
    EXPECT_EQ(text->Measurements(), once);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each entry differs from the label's current value, since setting an equal one would not
    // trigger a measurement. The last one assigns the default font explicitly: the font in use
    // stays the same, but the assigned one changes from none to a font.
    const Change changes[] = {
        {"text", [&] { text->SetText("Hello"); }},
        {"size", [&] { text->SetFontSize(30); }},
        {"style", [&] { text->SetFontStyle(FontStyle::Italic); }},
        {"spacing", [&] { text->SetLineSpacing(2); }},
        {"font", [&] { text->SetFont(Font::Default(engine)); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        size_t before = text->Measurements();
        c.apply();
        text->PreferredWidth();
        // The second read must be served from the stored result, so the count rises by exactly
        // one.
        text->PreferredWidth();
        EXPECT_EQ(text->Measurements(), before + 1);
    }
}

TEST_F(TextTest, AFontThatIsDestroyedGivesWayToTheDefault) {
    std::string error;
    // Opened from the bytes of a single file, without the Latin font that the default font can
    // fall back on.
    auto* chinese = Font::Open(engine, "Chinese", test::DefaultFontBytes(), error);
    ASSERT_NE(chinese, nullptr) << error;
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetText("Hello");
    text->SetFont(chinese);
    const float boxes = text->PreferredWidth(); // the CJK file alone has no Latin letters: one em each
    // Five letters at the default size of 14 make 70.
    EXPECT_NEAR(boxes, 5 * Em(), 1);
    engine.Destroy(chinese);
    // The label is looked at again only after a frame has passed since the destruction.
    engine.Step(0.02);
    EXPECT_EQ(text->GetFont(), nullptr);
    EXPECT_EQ(text->FontInUse(), Font::Default(engine));
    // Reading a smaller width also shows that the size measured with the destroyed font was not
    // kept. With boxes at 70 the limit is 56.
    EXPECT_LT(text->PreferredWidth(), boxes * 0.8f);
}

TEST_F(TextTest, WrappingFollowsTheRectanglesWidth) {
    text->SetFontSize(20);
    text->SetText("Hello");
    // Measured from the font, so the cases below can ask for "just wide enough for this word"
    // whatever its letters' widths are.
    const float hello = text->PreferredWidth() / Em(); // in ems
    struct Case {
        std::string text;
        float width; // of the rectangle, in ems
        std::vector<std::string> lines;
    };
    // At size 20 a width of 3.5 ems is 70 units: three ideographs take about 60 and a fourth would
    // need 80, so it moves to the next line. A break in the text starts a new line, and what
    // follows it is wrapped on its own.
    const Case cases[] = {
        {kTip, 4.5f, {kTip}},
        {kTip, 3.5f, {"友情提", "示"}},
        {kTip, 0.5f, {"友", "情", "提", "示"}}, // not even one fits: one character a line
        {"Hello world", 4.0f, {"Hello", "world"}},
        {"Hello   world  ", 4.0f, {"Hello", "world  "}},       // spaces at a wrap take no room; the last line keeps its
        {"Hello" + kTip, hello + 1.5f, {"Hello友", "情提示"}}, // ideographs break anywhere, words do not
        {"Hi Hello", hello + 0.5f, {"Hi", "Hello"}},
        {"Hi\n" + kTip, 3.5f, {"Hi", "友情提", "示"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
        text->SetText(c.text);
        rect->SetSizeDelta({c.width * Em(), 200});
        const TextLayout& layout = text->Layout();
        std::vector<std::string> lines;
        for (const TextLine& l : layout.lines) {
            // A line holds a byte offset and a byte length into the UTF-8 text, so a wrong cut
            // would split a character and fail the comparison.
            lines.push_back(c.text.substr(l.begin, l.length));
            // Three bytes or fewer may be a single ideograph, which gets one em of slack: at 0.5
            // em the rectangle is 10 wide and the character about 20, within 10 + 20.
            EXPECT_LE(l.width, c.width * Em() + (l.length <= 3 ? Em() : 0)); // a lone character may overflow
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_FLOAT_EQ(text->PreferredHeight(), float(c.lines.size()) * LineHeight());
        // The preferred width ignores the rectangle.
        text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        // Without wrapping only the breaks in the text count: "Hi\n" followed by the ideographs
        // has one break and so two lines.
        EXPECT_EQ(text->Layout().lines.size(), size_t(std::count(c.text.begin(), c.text.end(), '\n') + 1));
        // Put back, because the next case relies on wrapping.
        text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    }
    // The wrapped layout follows the rectangle when it changes size.
    text->SetText(kTip);
    // Only the rectangle changes from here on, so the new line count must come from the layout
    // noticing its width. At 4.5 ems all four characters fit, at 2.5 ems two to a line.
    rect->SetSizeDelta({4.5f * Em(), 200});
    EXPECT_EQ(text->Layout().lines.size(), 1u);
    rect->SetSizeDelta({2.5f * Em(), 200});
    EXPECT_EQ(text->Layout().lines.size(), 2u);
}

TEST_F(TextTest, TruncationShowsTheLinesThatFit) {
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetText("a\nb\nc\nd");
    // Two and a half lines of room show two, as a line that fits only in part is dropped.
    rect->SetSizeDelta({100, 2.5f * LineHeight()});
    EXPECT_EQ(text->VisibleLines(), 2u);
    // Exactly four line heights must hold four lines, so rounding may not push the last one out.
    rect->SetSizeDelta({100, 4 * LineHeight()});
    EXPECT_EQ(text->VisibleLines(), 4u);
    rect->SetSizeDelta({100, 0.5f * LineHeight()});
    EXPECT_EQ(text->VisibleLines(), 0u);
    // With overflow the height no longer matters, and all four lines show in a rectangle that had
    // room for none.
    text->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(text->VisibleLines(), 4u);
}

TEST_F(TextTest, ValuesThatNameNothingAreRefused) {
    struct Case {
        std::function<void()> set;
        const char* message;
    };
    // Enum values are cast from plain numbers, as they would arrive from a template. The alignment
    // is tried on both sides of its range, 9 and -1.
    const Case cases[] = {
        {[&] { text->SetAlignment(TextAnchor(9)); }, "alignment 9 is not one of 0 (UpperLeft) to 8 (LowerRight)"},
        {[&] { text->SetAlignment(TextAnchor(-1)); }, "alignment -1 is not one of 0 (UpperLeft) to 8 (LowerRight)"},
        {[&] { text->SetFontStyle(FontStyle(4)); }, "font style 4 is not one of 0 (Normal) to 3 (BoldAndItalic)"},
        {[&] { text->SetHorizontalOverflow(HorizontalWrapMode(2)); },
         "horizontal overflow 2 is not one of 0 (Wrap) and 1 (Overflow)"},
        {[&] { text->SetVerticalOverflow(VerticalWrapMode(5)); },
         "vertical overflow 5 is not one of 0 (Truncate) and 1 (Overflow)"},
        {[&] { text->SetLineSpacing(std::nanf("")); }, "line spacing nan is not a finite number"},
    };
    for (const Case& c : cases) {
        try {
            c.set();
            // Reached only when the setter did not throw.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A refused value must not have been stored: both properties still hold their defaults.
    EXPECT_EQ(text->Alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(text->LineSpacing(), 1.0f);
}

TEST_F(TextTest, TemplatesSetEveryField) {
    std::string error;
    auto* tpl = ObjectTemplate::Parse(engine, "W", "W", R"({"name": "W", "components": [
        {"type": "RectTransform"},
        {"type": "Text", "fields": {"text": "友情提示", "fontSize": 20, "fontStyle": 1, "alignment": 4,
         "horizontalOverflow": 1, "verticalOverflow": 1, "lineSpacing": 1.25, "richText": false,
         "color": [1, 0.5, 0, 1]}}]})",
                                      error);
    ASSERT_NE(tpl, nullptr) << error;
    SceneObject* copy = tpl->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto* t = copy->GetComponent<Text>();
    // Enums are given as numbers in the JSON, so the checks below also pin their numbering: style
    // 1 is Bold, alignment 4 is MiddleCenter, and overflow 1 is Overflow in both directions.
    EXPECT_EQ(t->GetText(), kTip);
    EXPECT_EQ(t->FontSize(), 20);
    EXPECT_EQ(t->GetFontStyle(), FontStyle::Bold);
    EXPECT_EQ(t->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(t->HorizontalOverflow(), HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->VerticalOverflow(), VerticalWrapMode::Overflow);
    EXPECT_EQ(t->LineSpacing(), 1.25f);
    EXPECT_FALSE(t->SupportRichText());
    EXPECT_EQ(t->Color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_GT(t->PreferredWidth(), 0);
    // A copy of the copy keeps them.
    SceneObject* again = engine.Instantiate(*copy);
    EXPECT_EQ(again->GetComponent<Text>()->Alignment(), TextAnchor::MiddleCenter);

    // A number that names no alignment: the copy is not made, and the log says why.
    auto* bad =
        ObjectTemplate::Parse(engine, "B", "Template 'B'",
                              R"({"name": "B", "components": [{"type": "Text", "fields": {"alignment": 12}}]})", error);
    // Parsing succeeds because 12 is a valid number for the field. Only the setter knows the
    // range, so the refusal comes when a copy is built.
    ASSERT_NE(bad, nullptr) << error;
    EXPECT_EQ(bad->Instantiate(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to instantiate Template 'B': field 'alignment' of Text on 'B' "
                                              "refused its value: alignment 12 is not one of 0 (UpperLeft) to 8"));
}

// Without any font, text measures as zero size (never a crash), with one warning per engine saying why.
TEST(TextWithoutFont, MeasuresAsZeroSizeWithOneWarning) {
    struct Case {
        const char* what;
        bool wired;
        std::string warning;
    };
    const Case cases[] = {
        {"no default font file", true,
         "No CJK font found at '/nonexistent/font.ttf' (Debian's fonts-droid-fallback has one); text without a "
         "font of its own measures as zero size"},
        {"no font engine", false,
         "No font engine is wired into this engine; text without a font of its own measures as zero size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, as the warning is given once per engine and the first case
        // would otherwise use it up.
        Engine engine;
        LogCapture log(engine.GetLog());
        // Skipped in the second case, which leaves the engine with no font engine at all and leads
        // to a different warning.
        if (c.wired)
            engine.GetServices().fonts.Wire(std::make_shared<SdlTtfFontEngine>(
                std::vector<DefaultFontFiles>{{"CJK", {"/nonexistent/font.ttf"}, true, "fonts-droid-fallback"}}));
        RegisterUiComponents(engine.ComponentTypes());
        SceneObject* o = engine.CreateObject("Label");
        o->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
        auto* text = o->AddComponent<Text>();
        // A second label in the same engine: if the warning were given once per label, the count
        // below would be 2.
        auto* other = engine.CreateObject("Other")->AddComponent<Text>();
        for (Text* t : {text, other}) {
            t->SetText("Hello\n" + kTip);
            EXPECT_EQ(t->PreferredWidth(), 0);
            EXPECT_EQ(t->PreferredHeight(), 0);
            // The text is still split at its break although nothing can be measured, so callers
            // get a usable layout with two lines.
            EXPECT_EQ(t->Layout().lines.size(), 2u);
            // Nothing is truncated, since lines without height fit into any rectangle.
            EXPECT_EQ(t->VisibleLines(), 2u);
            EXPECT_EQ(t->FontInUse(), nullptr);
        }
        // One warning after both labels were measured several times.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    }
}

} // namespace
