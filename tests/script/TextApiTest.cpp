// The text label's script API, driven from Lua against a real engine and the client's default font.
#include "BindingTestFixture.h"
#include "engine/assets/Font.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/binding/EngineApi.h"
#include "script/binding/UiApi.h"
#include "support/FontFiles.h"

namespace lumbera::script::test {
namespace {

// Checks that what a script writes to a text label reaches the C++ component, and that reads give
// its values back. SetUp opens a Lua state with the engine and UI bindings, then publishes one
// text component and the default font as globals. The tests change the label from Lua and compare
// through the C++ pointer, so a setter that stored its value on the Lua side alone would fail.
class TextApiTest : public BindingTest {
protected:
    void SetUp() override {
        engine.GetServices().fonts.Wire(lumbera::test::TestFontEngine());
        Open([](lua_State* L) {
            RegisterEngineApi(L);
            RegisterUiApi(L);
            Class<Font>(L, "Font");
        });
        SceneObject* o = engine.CreateObject("Tip");
        o->AddComponent<RectTransform>();
        text = o->AddComponent<Text>();
        SetGlobal("label", text);
        SetGlobal("default", Font::Default(engine));
    }
    Text* text = nullptr;
};

TEST_F(TextApiTest, ScriptsSetTheLabelAndReadItsPreferredSize) {
    // Four full-width characters at size 20 come to about 4 * 20 = 80. Putting the shorter "Hello"
    // on a line above them leaves the preferred width as it was, because the widest line decides
    // it.
    Run(R"lua(
        assert(label.text == "" and label.fontSize == 14 and label.alignment == 0)
        assert(label.horizontalOverflow == 0 and label.verticalOverflow == 0 and label.lineSpacing == 1)
        assert(label.font == default, "no font set reads as the default one")
        label.text = "友情提示"
        label.fontSize = 20
        label.horizontalOverflow = 1
        tipWidth = label.preferredWidth
        assert(math.abs(tipWidth - 80) < 8, tipWidth)
        assert(label.preferredHeight > 20)
        label.text = "Hello\n友情提示"
        assert(label.preferredWidth == tipWidth)
        label.alignment = 4
        label.verticalOverflow = 1
        label.fontStyle = 1
        label.lineSpacing = 1.5
        label.supportRichText = false
        label.color = Color.New(1, 0, 0, 1)
        label.font = nil
        assert(label.font == default)
    )lua");
    EXPECT_EQ(text->GetText(), "Hello\n友情提示");
    // The script wrote 4, which counts from 0 row by row: upper 0 to 2, middle 3 to 5.
    EXPECT_EQ(text->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(text->VerticalOverflow(), VerticalWrapMode::Overflow);
    EXPECT_EQ(text->GetFontStyle(), FontStyle::Bold);
    EXPECT_EQ(text->LineSpacing(), 1.5f);
    EXPECT_FALSE(text->SupportRichText());
    EXPECT_EQ(text->Color(), glm::vec4(1, 0, 0, 1));
}

TEST_F(TextApiTest, NumbersThatNameNoValueAreScriptErrors) {
    EXPECT_THAT(ErrorOf("label.alignment = 9"),
                ::testing::HasSubstr("alignment 9 is not one of 0 (UpperLeft) to 8 (LowerRight)"));
    EXPECT_THAT(ErrorOf("label.fontStyle = -1"), ::testing::HasSubstr("font style -1 is not one of"));
    EXPECT_THAT(ErrorOf("label.preferredWidth = 3"), ::testing::HasSubstr("preferredWidth"));
    // The refused 9 must leave the old value in place, here the starting 0.
    EXPECT_EQ(text->Alignment(), TextAnchor::UpperLeft);
}

} // namespace
} // namespace lumbera::script::test
