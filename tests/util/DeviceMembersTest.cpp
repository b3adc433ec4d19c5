// The device, channel and analytics members as scripts call them: real Lua, the desktop host recording each
// call, and device facts a test sets.
#include "backends/DesktopHostActivity.h"
#include "core/GameMgr.h"
#include "engine/scene/Screen.h"
#include "support/CoreFixture.h"
#include "support/FakeDeviceInfo.h"
#include "util/GameUtils.h"

#include <memory>
#include <regex>
#include <set>

namespace lumbera::test {
namespace {

using namespace std::string_literals;
using Args = std::vector<HostValue>;
using K = HostValueKind;
using Family = DeviceAddress::Family;

// Each test gets its own engine, host and device, since the framework builds a new fixture for
// every test. The host and device are shared with the engine, so a test can change or query them
// after wiring.
class DeviceMembers : public CoreFixture {
protected:
    DeviceMembers() {
        // Both services are wired before the step, so the scripts already find them when the
        // script host starts.
        engine.GetServices().host.Wire(host);
        engine.GetServices().device.Wire(device);
        engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
        engine.Step(0.02); // starts the script host
        // Drops what start-up logged, so that tests which count lines or look for one see only
        // their own.
        log.Clear();
    }

    // Runs the script and hands back the host calls it made.
    std::vector<RecordedCall> CallsOf(const std::string& code) {
        // Forgets earlier calls first, so the returned list belongs to this script alone.
        host->ClearCalls();
        Lua(code);
        return host->Calls();
    }
    // Answers put into rules have no effect until this hands them to the host; an empty return
    // means they were accepted. The assertion ends only this helper, so a test goes on after a
    // failure here.
    void ApplyRules() { ASSERT_EQ(host->SetRules(rules), ""); }
    bool Logged(const std::string& line) const {
        // The whole text must match and the level must be Info; a line that merely contains the
        // text does not count.
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Info && e.text == line) return true;
        return false;
    }

    std::shared_ptr<DesktopHostActivity> host = std::make_shared<DesktopHostActivity>();
    std::shared_ptr<FakeDeviceInfo> device = std::make_shared<FakeDeviceInfo>();
    HostRules rules;
};

// One row of the table: a script and the single host call it must lead to. The result kind is what
// the member asks the host for, not what the host answers.
struct HostCallCase {
    std::string script;
    std::string method;
    Args args;
    K result;
    std::string logLine; // empty: the member logs nothing
};

// Script names and host method names differ in places: GetMachineID asks for GetIMEI, and both
// GoToApp and GoToALiWebApp end in h5Pay. Arguments are compared with their types, so a Lua 3 has
// to arrive as a 32-bit integer and true as a bool. The rows with -1, -5 and 2147483647 check that
// negative numbers and the largest 32-bit value pass unchanged.
const std::vector<HostCallCase> kHostCalls = {
    {"GameUtils.GetIMEI()", "GetIMEI", {}, K::Text, ""},
    {"GameUtils.GetMachineID()", "GetIMEI", {}, K::Text, ""},
    {"GameUtils.GetChannelInfo()", "GetChannelInfo", {}, K::Text, "ChannelInfo："},
    {"GameUtils.GetOperators()", "GetOperators", {}, K::Text, ""},
    {"GameUtils.GetTextFromClipboard()", "GetTextFromClipboard", {}, K::Text, ""},
    {"GameUtils.CopyTextToClipboard('邀请码 A1')", "CopyTextToClipboard", {"邀请码 A1"s}, K::None, ""},
    {"GameUtils.RequestPermission('android.permission.CAMERA', 'scan', 7)",
     "RequestPermission",
     {"android.permission.CAMERA"s, "scan"s, int32_t{7}},
     K::Int,
     ""},
    {"GameUtils.RequestPermissionList('a,b')", "RequestPermissionList", {"a,b"s}, K::None, "获取手机权限:a,b"},
    {"GameUtils.HasPermission('android.permission.CAMERA')",
     "HasPermission",
     {"android.permission.CAMERA"s},
     K::Bool,
     "是否有权限:android.permission.CAMERA"},
    {"GameUtils.getLoginToken(5000)", "getLoginToken", {int32_t{5000}}, K::None, ""},
    {"GameUtils.onKeyLogin(-1)", "onKeyLogin", {int32_t{-1}}, K::None, ""},
    {"GameUtils.GoToApp('https://pay/a')", "h5Pay", {"https://pay/a"s}, K::None, ""},
    {"GameUtils.GoToALiWebApp('https://pay/b')", "h5Pay", {"https://pay/b"s}, K::None, ""},
    {"GameUtils.GoToWebApp('https://web')", "LoadWebApp", {"https://web"s}, K::None, ""},
    {"GameUtils.GoToBindZFB('auth=1')", "authV2", {"auth=1"s}, K::None, ""},
    {"GameUtils.relaunchApp()", "relaunchApp", {}, K::None, ""},
    {"GameUtils.OnInitSDK()", "InitSDK", {}, K::None, "初始化sdk"},
    {"GameUtils.initBugly('oa', '1.01', '37')", "initBugly", {"oa"s, "1.01"s, "37"s}, K::None, "initBugly:oa|1.01|37"},
    {"GameUtils.RequestDaystep(2)", "dayStep", {int32_t{2}}, K::None, "次日留存上报:2"},
    {"GameUtils.RequestRegister('wx')", "register", {"wx"s}, K::None, "注册上报:wx"},
    {"GameUtils.RequestOnPurchase('gold', '金币', 'g6', 3, 'wx', 'CNY', true, 600)",
     "onPurchase",
     {"gold"s, "金币"s, "g6"s, int32_t{3}, "wx"s, "CNY"s, true, int32_t{600}},
     K::None,
     "1充值上报:600"},
    {"GameUtils.RequestOnPurchase('', '', '', 0, '', '', false, -5)",
     "onPurchase",
     {""s, ""s, ""s, int32_t{0}, ""s, ""s, false, int32_t{-5}},
     K::None,
     "1充值上报:-5"},
    {"GameUtils.RequestOnPay(2147483647)", "onPay", {int32_t{2147483647}}, K::None, "2充值上报:2147483647"},
    {"GameUtils.onSignIn('u1')", "onSignIn", {"u1"s}, K::None, ""},
    {"GameUtils.onSignOff()", "onSignOff", {}, K::None, ""},
    {"GameUtils.onPageStart('Shop')", "onPageStart", {"Shop"s}, K::None, ""},
    {"GameUtils.onPageEnd('Shop')", "onPageEnd", {"Shop"s}, K::None, ""},
    {"GameUtils.onEventObject('buy', '{\"n\":1}')", "onEventObject", {"buy"s, "{\"n\":1}"s}, K::None, ""},
};

// Runs with no rules set, so the host gives its default answers; the text logged for
// GetChannelInfo therefore ends right after the colon.
TEST_F(DeviceMembers, EachHostMemberIsOneCallWithItsMethodArgumentsAndLogLine) {
    for (const HostCallCase& c : kHostCalls) {
        SCOPED_TRACE(c.script);
        // The Info count below must cover this row only, so lines of the previous row are dropped.
        log.Clear();
        const std::vector<RecordedCall> calls = CallsOf(c.script);
        // Has to stop the test on a mismatch, because the checks below index the first call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].result.ok) << calls[0].result.error;
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].args, c.args);
        EXPECT_EQ(calls[0].resultKind, c.result);
        // An empty logLine demands that no Info line at all was written. Otherwise one exact match
        // is enough, and further lines would not fail the row.
        if (c.logLine.empty())
            EXPECT_EQ(log.Count(LogLevel::Info), 0u);
        else
            EXPECT_TRUE(Logged(c.logLine));
    }
}

// Follows answers from the host back into Lua for text, integer and bool results. The machine id
// is the exception: it is a digest of the IMEI answer, so it differs from the value the rule
// supplies.
TEST_F(DeviceMembers, HostAnswersReachTheScript) {
    rules.Set("GetIMEI", {"860000000000001"s, {}});
    rules.Set("GetChannelInfo", {"huawei"s, {}});
    rules.Set("GetOperators", {"中国移动"s, {}});
    rules.Set("GetTextFromClipboard", {"A1B2"s, {}});
    rules.Set("RequestPermission", {int32_t{-7}, {}});
    rules.Set("HasPermission", {true, {}});
    // Must come before the script, which makes its host calls as it runs.
    ApplyRules();
    Lua(R"(
        imei = GameUtils.GetIMEI()
        machine = GameUtils.GetMachineID()
        channel = GameUtils.GetChannelInfo()
        operators = GameUtils.GetOperators()
        clip = GameUtils.GetTextFromClipboard()
        code = GameUtils.RequestPermission("p", "w", 1)
        has = GameUtils.HasPermission("p")
    )");
    EXPECT_EQ(Global("imei"), "860000000000001");
    EXPECT_EQ(Global("machine"), "40bab137c0b007a222fa3fa1782c5ea7");
    EXPECT_EQ(Global("channel"), "huawei");
    EXPECT_TRUE(Logged("ChannelInfo：huawei"));
    EXPECT_EQ(Global("operators"), "中国移动");
    EXPECT_EQ(Global("clip"), "A1B2");
    // Global hands values back as text, so the integer -7 and the bool true are compared as
    // strings.
    EXPECT_EQ(Global("code"), "-7");
    EXPECT_EQ(Global("has"), "true");
}

// No rule is set for GetIMEI, so the digest is taken over the host's default answer. The expected
// value is the MD5 of zero bytes, which means an absent IMEI gives a fixed id and not an error.
TEST_F(DeviceMembers, MachineIdOfAnEmptyImeiIsTheDigestOfNoBytes) {
    Lua("machine = GameUtils.GetMachineID()");
    EXPECT_EQ(Global("machine"), "d41d8cd98f00b204e9800998ecf8427e");
}

// A host that fails every call, as an activity lacking the method or throwing on the Java side does.
class FailingHost : public IHostActivity {
public:
    HostCallResult Call(std::string_view, std::span<const HostValue>, HostValueKind) override {
        // The arguments and the wanted kind are ignored; the test below searches the script's
        // error for this text.
        return HostCallResult::Failure("java.lang.IllegalStateException: no activity");
    }
    // The sink is dropped, as this host never sends a message.
    void SetMessageSink(HostMessageSink) override {}
};

TEST_F(DeviceMembers, AFailedHostCallIsTheScriptsError) {
    auto failing = std::make_shared<FailingHost>();
    // Takes the place of the recording host wired by the fixture, for this test's engine only.
    engine.GetServices().host.Wire(failing);
    // The three members want a text, a bool and nothing back, so a failure has to surface even
    // where the script expects no result.
    for (const char* script : {"GameUtils.GetIMEI()", "GameUtils.HasPermission('p')", "GameUtils.relaunchApp()"}) {
        SCOPED_TRACE(script);
        // Searched for as a part of the error, which leaves room for other text around the host's
        // message.
        EXPECT_NE(ErrorOf(script).find("java.lang.IllegalStateException: no activity"), std::string::npos);
    }
}

// These members must answer without a host call, and the same whatever the device reports.
TEST_F(DeviceMembers, ConstantsAskNobody) {
    // An empty string and nullopt are different results here: GetIDFA gives Lua an empty string,
    // while GetOAID gives nil.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"GameUtils.GetLogonType()", "2"},
        {"GameUtils.GetValidateFlags()", "3"},
        {"GameUtils.GetIDFA()", ""},
        {"GameUtils.GetOAID()", std::nullopt},
    };
    // Takes away the network and the addresses, so an answer that drew on them would have nothing
    // to go by.
    device->reach = NetworkReach::None;
    device->addresses.clear();
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script);
        EXPECT_TRUE(CallsOf("result = " + script).empty());
        EXPECT_EQ(Global("result"), expected);
        // Clears the global so that a value left by one row cannot satisfy the next.
        Lua("result = nil");
    }
}

TEST_F(DeviceMembers, OsAndModelComeFromTheDeviceAndAreLogged) {
    // The global is os_ because os is Lua's own standard library table.
    Lua("os_ = GameUtils.GetOsVersion() model = GameUtils.GetPhoneModel()");
    EXPECT_EQ(Global("os_"), device->os);
    EXPECT_EQ(Global("model"), device->model);
    EXPECT_TRUE(Logged("系统版本: " + device->os));
    EXPECT_TRUE(Logged("设备型号: " + device->model));
    // The calls are not cleared in this test, so this covers everything recorded since the fixture
    // was built.
    EXPECT_TRUE(host->Calls().empty());
}

// The device is changed between calls of one engine, so the member must read the reach anew each
// time and not keep its first answer.
TEST_F(DeviceMembers, NetTypeNamesTheWayOut) {
    const std::vector<std::pair<NetworkReach, std::string>> cases = {
        {NetworkReach::LocalNetwork, "WIFI"}, {NetworkReach::CarrierData, "4G"}, {NetworkReach::None, "UnKnow"}};
    for (const auto& [reach, name] : cases) {
        device->reach = reach;
        Lua("net = GameUtils.GetNetType()");
        EXPECT_EQ(Global("net"), name);
    }
}

TEST_F(DeviceMembers, IpIsTheLastAddressFirstFourBytesLowestFirst) {
    const DeviceAddress v4{Family::IPv4, {192, 168, 1, 20}};
    const DeviceAddress v4Other{Family::IPv4, {10, 0, 0, 1}};
    const DeviceAddress v6{Family::IPv6, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    const std::vector<std::pair<std::vector<DeviceAddress>, std::string>> cases = {
        {{v4}, "335653056"},          // C0 A8 01 14, lowest byte first: 0x1401A8C0
        {{v4Other, v4}, "335653056"}, // the last one counts
        {{v4, v6}, "33022"},          // fe 80 00 00
        {{v6, v4Other}, "16777226"},  // 0x0100000A
        {{DeviceAddress{Family::IPv4, {255, 255, 255, 255}}}, "4294967295"},
        {{}, "0"}, // no address at all is no address, not an error
    };
    for (const auto& [addresses, expected] : cases) {
        SCOPED_TRACE(expected);
        device->addresses = addresses;
        // ErrorOf is used so that the empty address list is shown to raise nothing, besides giving
        // 0.
        EXPECT_EQ(ErrorOf("ip = GameUtils.GetIP()"), "");
        EXPECT_EQ(Global("ip"), expected);
    }
}

TEST_F(DeviceMembers, GuidsAreRandomVersionFourInTheGroupedLowercaseForm) {
    // The fixed 4 is the version digit, and the group after it must start with 8, 9, a or b, which
    // marks the standard variant. Capitals, braces or missing hyphens fail the match.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string guid = GameUtils::GetGuid();
        ASSERT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // The set drops duplicates, so any repeated GUID would make it smaller than the number of
    // rounds.
    EXPECT_EQ(seen.size(), 2000u);
    // Seeding the engine's generator does not repeat them: they come from the system's random source.
    engine.GetRandom().Seed(1);
    // Both scripts start from the same seed; GUIDs drawn from the engine's generator would come
    // out equal here.
    Lua("a = GameUtils.GetGuid()");
    engine.GetRandom().Seed(1);
    Lua("b = GameUtils.GetGuid()");
    // Both globals must exist before they are dereferenced below.
    ASSERT_TRUE(Global("a") && Global("b"));
    EXPECT_TRUE(std::regex_match(*Global("a"), form));
    EXPECT_NE(Global("a"), Global("b"));
}

// The orientation mode and the permitted targets are separate settings: the call switches the mode
// to AutoRotation, yet leaves all four target flags false.
TEST_F(DeviceMembers, AutoRotationTurnsToNoneOfTheFourOrientations) {
    Lua("GameUtils.SetScreenAutoRotation()");
    const Screen& screen = engine.Singleton<Screen>();
    EXPECT_EQ(screen.Orientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(screen.AutoRotateTo(), (AutoRotationTargets{false, false, false, false}));
}

} // namespace
} // namespace lumbera::test
