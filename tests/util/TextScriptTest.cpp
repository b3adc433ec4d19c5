// The formatting, text, bit and identity members as content calls them: real Lua in the real host, and the
// counting and colour tweens on the engine's clock.
#include "core/GameMgr.h"
#include "engine/ui/UiComponents.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbera::test {
namespace {

// Runs Lua chunks in the script host and checks the values, errors and tweens they get from
// GameUtils. Set-up has to step the engine once before a chunk can run, because that step starts
// the host. Chunks leave their results in Lua globals, which C++ reads back as text through Global
// or Value, with nullopt standing for nil. Tween tests start a tween in one chunk, run frames,
// then read the label.
class TextScript : public CoreFixture {
protected:
    // The value of a Lua expression as text.
    std::optional<std::string> Value(const std::string& expression) {
        // Each call overwrites the Lua global "value", so chunks should not keep anything under
        // that name.
        Lua("value = " + expression);
        return Global("value");
    }
    void SetUp() override {
        // Scripts add 'Text' by its name, so the component types are registered before any chunk
        // runs.
        RegisterUiComponents(engine.ComponentTypes());
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host
        log.Clear();       // of the start, which finds no game scripts here
    }
};

TEST_F(TextScript, MembersTakeAndGiveScriptValues) {
    // Booleans go through tostring because Lua cannot join them with the .. operator.
    Lua(R"(
        money = GameUtils.ToMoneyString(-123456789)
        separated = GameUtils.AddThousandSeparator(-2147483648)
        except = GameUtils.ExceptMoneyString("金币12,345枚")
        noComma = GameUtils.RemoveComma("1,234,5")
        amount = GameUtils.SwitchScoreString("100,010,000")
        width = GameUtils.GetStringLength("a中😀")
        cut = GameUtils.SubString("玩家名字很长", 5)
        chinese = tostring(GameUtils.IsHasChineseWords("abc")) .. tostring(GameUtils.IsHasChineseWords("名"))
        replaced = GameUtils.StringReplace("a-b-c", "-", nil)
        absent = GameUtils.StringReplace(nil, "a", "b")
        chars = GameUtils.Char2String({0x4E2D, 0xD83D, 0xDE00, 0xD800})
        missing = GameUtils.Char2String(nil)
        before = GameUtils.CharToString({0x41, 0x42, 0, 0x43})
        empty = GameUtils.CharToString({0, 0x41})
        endAt = GameUtils.GetCharEnd({0x41, 0x42, 0, 0x43})
        md5 = GameUtils.GetMD5String("a中b")
        password = GameUtils.MD5EncryptPassword("abc")
        ip = GameUtils.IPToUInt32("255.255.255.255")
        short = GameUtils.IPToUInt32("1.2.3")
        bit = tostring(GameUtils.GetBitValue(-2147483648, 31))
        sign = GameUtils.SetBitValue(0, 31, true)
        ids = tostring(GameUtils.CheckIDCard("11010519491231002X")) .. tostring(GameUtils.CheckIDCard("110105491231002"))
            .. tostring(GameUtils.CheckIDCard("11010519491231002"))
    )");
    // ToMoneyString groups digits by four from the right, where AddThousandSeparator groups by
    // three.
    EXPECT_EQ(Global("money"), "-1,2345,6789");
    EXPECT_EQ(Global("separated"), "-2,147,483,648");
    // The text around the number and its old comma are dropped, and 12345 is grouped again by
    // four.
    EXPECT_EQ(Global("except"), "1,2345");
    EXPECT_EQ(Global("noComma"), "12345");
    // 100010000 is one 亿 (10^8) and one 万 (10^4), with 零 for the gap between them. The trailing
    // space is part of the result.
    EXPECT_EQ(Global("amount"), "壹亿零壹万 ");
    EXPECT_EQ(Global("width"), "4");
    // The widths add up to 2, 4, 6; the third character passes the limit of 5 and is cut.
    EXPECT_EQ(Global("cut"), "玩家...");
    EXPECT_EQ(Global("chinese"), "falsetrue");
    EXPECT_EQ(Global("replaced"), "abc");
    EXPECT_EQ(Global("absent"), std::nullopt);
    EXPECT_EQ(Global("chars"), "中😀\uFFFD");
    EXPECT_EQ(Global("missing"), "?");
    EXPECT_EQ(Global("before"), "AB");
    EXPECT_EQ(Global("empty"), std::nullopt);
    // The zero is the third element of the Lua table, but the result counts from 0, which is also
    // the number of units before it.
    EXPECT_EQ(Global("endAt"), "2");
    EXPECT_EQ(Global("md5"), "0166d849f21a9d699d896ea2a79a375f");
    EXPECT_EQ(Global("password"), "90DAD17FCFF9DC007EECF3757E79146E");
    // This is 2^32 - 1; a signed 32-bit result would show as -1.
    EXPECT_EQ(Global("ip"), "4294967295");
    EXPECT_EQ(Global("short"), "0");
    EXPECT_EQ(Global("bit"), "true");
    // Bit 31 is the sign bit of a 32-bit integer, so setting it in 0 gives the lowest value.
    EXPECT_EQ(Global("sign"), "-2147483648");
    // The third number differs from the first only in its last character, so the check character
    // is really verified. The second is the 15-digit form.
    EXPECT_EQ(Global("ids"), "truetruefalse");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "!!!!!!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Char2String"));
    // The total shows that no other call in the chunk logged an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(TextScript, BadArgumentsAreTheScriptsErrors) {
    EXPECT_NE(ErrorOf("GameUtils.MD5EncryptPassword(nil)").find("'password'"), std::string::npos);
    // 32 is the first index past the bits of a 32-bit integer, 0 to 31.
    EXPECT_NE(ErrorOf("GameUtils.SetBitValue(0, 32, true)").find("'index'"), std::string::npos);
    EXPECT_NE(ErrorOf("GameUtils.IPToUInt32('0.0.0.256')").find("outside 0 to 4294967295"), std::string::npos);
    // Parts are counted from 0, so the "x" is part 1.
    EXPECT_NE(ErrorOf("GameUtils.IPToUInt32('1.x.3.4')").find("part 1"), std::string::npos);
    // One past the largest int32_t: the call raises an error instead of wrapping. In the same way
    // 70000 does not fit a 16-bit unit.
    EXPECT_NE(ErrorOf("GameUtils.AddThousandSeparator(2147483648)"), "");
    EXPECT_NE(ErrorOf("GameUtils.Char2String({70000})"), "");
}

TEST_F(TextScript, RandomStaysWithinBothEnds) {
    engine.GetRandom().Seed(7);
    Lua(R"(
        inside, swapped = true, true
        for i = 1, 2000 do
            local v = GameUtils.Random(-1.5, 2.5)
            if v < -1.5 or v > 2.5 then inside = false end
            local w = GameUtils.Random(3, 1)
            if w < 1 or w > 3 then swapped = false end
        end
        same = GameUtils.Random(4.25, 4.25)
        huge = GameUtils.Random(1e300, 1e300) -- past a float: its infinity
    )");
    EXPECT_EQ(Global("inside"), "true");
    EXPECT_EQ(Global("swapped"), "true");
    EXPECT_EQ(Global("same"), "4.25");
    // Both ends become infinity, where min + (max - min) * t would give NaN.
    EXPECT_EQ(Global("huge"), "inf");
}

TEST_F(TextScript, DoNumberCountsTheLabelThroughSeparatedNumbers) {
    // The second label covers the whole int32_t range, whose span of 4294967295 does not fit an
    // int32_t. OutBack also overshoots its end before settling, so values on the way pass
    // 2147483647.
    Lua(R"(
        local o = SceneObject.New("Score")
        label = o:AddComponent('Text')
        seen = {}
        tween = GameUtils.DoNumber(label, 0, 123456789, 1):SetEase("Linear"):OnUpdate(function()
            seen[#seen + 1] = label.text
        end)
        extreme = o:AddComponent('Text')
        GameUtils.DoNumber(extreme, -2147483648, 2147483647, 0.5):SetEase("OutBack")
    )");
    Frames(10);
    // The pattern takes seven to nine digits, so after ten frames the count must already be in the
    // millions.
    EXPECT_EQ(Value("label.text:match('^%d%d?%d?,%d%d%d,%d%d%d$') ~= nil"), "true") << Value("label.text").value_or("");
    Frames(60);
    EXPECT_EQ(Value("label.text"), "123,456,789");
    // The extra parentheses around gsub keep only its first result; otherwise tonumber would take
    // the replacement count as its number base.
    Lua(R"(
        grouped, rising = true, true
        for i, text in ipairs(seen) do
            if not text:match("^%d%d?%d?[%d,]*$") or text:find(",,") then grouped = false end
            local n = tonumber((text:gsub(",", "")))
            if i > 1 and n < tonumber((seen[i - 1]:gsub(",", ""))) then rising = false end
        end
    )");
    EXPECT_EQ(Global("grouped"), "true");
    EXPECT_EQ(Global("rising"), "true");
    EXPECT_GT(std::stoi(Value("#seen").value_or("0")), 40);
    EXPECT_EQ(Value("extreme.text"), "2,147,483,647");
    EXPECT_EQ(Value("tween:IsActive()"), "false");
}

TEST_F(TextScript, DoNumberTweensBelongToTheLabel) {
    Lua(R"(
        local o = SceneObject.New("Score")
        label = o:AddComponent('Text')
        tween = GameUtils.DoNumber(label, 1000, 2000, 1)
        killed = Tween.KillByTarget(label)
    )");
    Frames(60);
    // One tween found by the label shows that DoNumber makes the label its target.
    EXPECT_EQ(Global("killed"), "1");
    // Killed before its first frame, the tween has written neither 1000 nor 2000.
    EXPECT_EQ(Value("label.text"), "");
}

TEST_F(TextScript, DoTxtColorMovesToAnOpaqueColour) {
    Lua(R"(
        local o = SceneObject.New("Name")
        label = o:AddComponent('Text')
        label.color = Color.New(1, 1, 1, 0.25)
        tween = GameUtils.DoTxtColor(label, 1, 0, 0.5, 0.5)
    )");
    Frames(40);
    Lua("c = label.color; colour = c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a");
    // The alpha started at 0.25 and ends at 1, though the call names only red, green, blue and the
    // duration.
    EXPECT_EQ(Global("colour"), "1,0,0.5,1");
    Lua("killed = Tween.KillByTarget(label)");
    // The finished tween is no longer there to be killed.
    EXPECT_EQ(Global("killed"), "0");
}

} // namespace
} // namespace lumbera::test
