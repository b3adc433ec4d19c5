/*
 * Answers questions about the device and passes requests on to the host app. The system version,
 * model, network kind and addresses come from the device service, while most other calls go by
 * method name through a JavaBridge around the engine's host service. Those names, with the order
 * and types of their arguments, are a contract: change them here only together with the host side.
 * Nothing is cached, so each query asks the service or host again.
 */
#include "base/Md5.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "net/NetMessages.h"
#include "platform/JavaBridge.h"
#include "platform_if/DeviceInfo.h"
#include "util/GameUtils.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace lumbera {

namespace {

// The bridge is a cheap-to-write wrapper made anew for each call, so no caller has to keep one.
JavaBridge HostOf(Engine& engine) { return JavaBridge(engine.GetServices().host.Get()); }

const IDeviceInfo& DeviceOf(Engine& engine) { return engine.GetServices().device.Get(); }

void Info(Engine& engine, const std::string& text) { engine.GetLog().Info(text); }

} // namespace

uint8_t GameUtils::GetValidateFlags() {
    // The cast keeps the low eight bits of the sum: a total of 257 would come out as 1.
    return static_cast<uint8_t>(NetMessages::MB_VALIDATE_FLAGS + NetMessages::LOW_VER_VALIDATE_FLAGS);
}

std::string GameUtils::GetOsVersion(Engine& engine) {
    std::string text = DeviceOf(engine).OsDescription();
    Info(engine, "系统版本: " + text);
    return text;
}

std::string GameUtils::GetPhoneModel(Engine& engine) {
    std::string text = DeviceOf(engine).DeviceModel();
    Info(engine, "设备型号: " + text);
    return text;
}

std::string GameUtils::GetNetType(Engine& engine) {
    // There is no default case, so a compiler can warn when a new NetworkReach value is not
    // handled. None leaves the switch and shares the fallback text below.
    switch (DeviceOf(engine).Reach()) {
    case NetworkReach::LocalNetwork:
        return "WIFI";
    case NetworkReach::CarrierData:
        return "4G";
    case NetworkReach::None:
        break;
    }
    return "UnKnow";
}

// Builds a random version 4 UUID from 16 bytes of OpenSSL's generator. It throws when that
// generator fails, so an all-zero or predictable id is never handed out in its place.
std::string GameUtils::GetGuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        throw std::runtime_error("Cannot make a GUID: the system's random source failed");
    // The high half becomes 4 and the low half stays random: 0xA7 turns into 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    // The top two bits become 10, so this byte's first hex digit is 8, 9, a or b: 0xFF turns into
    // 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // 32 hex digits and 4 hyphens.
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping of digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

uint32_t GameUtils::GetIP(Engine& engine) {
    // Every address the device has is IPv4 or IPv6, each at least four bytes long.
    const std::vector<DeviceAddress> addresses = DeviceOf(engine).Addresses();
    // The last address in the list is the one used; 0 stands for no address.
    if (addresses.empty() || addresses.back().bytes.size() < 4) return 0;
    const std::vector<uint8_t>& b = addresses.back().bytes;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string GameUtils::GetIMEI(Engine& engine) { return HostOf(engine).CallString("GetIMEI"); }

// Hashes whatever text the host returns for the IMEI, so the same text always gives the same id,
// and a change in GetIMEI's result changes the id too.
std::string GameUtils::GetMachineID(Engine& engine) { return Md5Hex(GetIMEI(engine)); }

std::string GameUtils::GetChannelInfo(Engine& engine) {
    std::string text = HostOf(engine).CallString("GetChannelInfo");
    Info(engine, "ChannelInfo：" + text);
    return text;
}

std::string GameUtils::GetOperators(Engine& engine) { return HostOf(engine).CallString("GetOperators"); }

std::string GameUtils::GetTextFromClipboard(Engine& engine) {
    return HostOf(engine).CallString("GetTextFromClipboard");
}

void GameUtils::CopyTextToClipboard(Engine& engine, const std::string& strText) {
    HostOf(engine).CallVoid("CopyTextToClipboard", strText);
}

int32_t GameUtils::RequestPermission(Engine& engine, const std::string& permission, const std::string& warn,
                                     int32_t requestCode) {
    // The host's number is returned as it is; its meaning is settled on the host side.
    return HostOf(engine).CallInt("RequestPermission", permission, warn, requestCode);
}

void GameUtils::RequestPermissionList(Engine& engine, const std::string& permissions) {
    Info(engine, "获取手机权限:" + permissions);
    HostOf(engine).CallVoid("RequestPermissionList", permissions);
}

bool GameUtils::HasPermission(Engine& engine, const std::string& permission) {
    Info(engine, "是否有权限:" + permission);
    return HostOf(engine).CallBool("HasPermission", permission);
}

// The timeout is passed on unchanged, so its unit is the host's choice. No token comes back from
// this call.
void GameUtils::getLoginToken(Engine& engine, int32_t timeout) { HostOf(engine).CallVoid("getLoginToken", timeout); }

void GameUtils::onKeyLogin(Engine& engine, int32_t timeout) { HostOf(engine).CallVoid("onKeyLogin", timeout); }

// Runs the host method h5Pay, not one called GoToApp; GoToALiWebApp ends up here as well, so a
// change affects both.
void GameUtils::GoToApp(Engine& engine, const std::string& appUrl) { HostOf(engine).CallVoid("h5Pay", appUrl); }

void GameUtils::GoToALiWebApp(Engine& engine, const std::string& appUrl) { GoToApp(engine, appUrl); }

// Uses a different host method from GoToApp, so the two are not interchangeable.
void GameUtils::GoToWebApp(Engine& engine, const std::string& appUrl) { HostOf(engine).CallVoid("LoadWebApp", appUrl); }

void GameUtils::GoToBindZFB(Engine& engine, const std::string& appUrl) { HostOf(engine).CallVoid("authV2", appUrl); }

void GameUtils::relaunchApp(Engine& engine) { HostOf(engine).CallVoid("relaunchApp"); }

void GameUtils::OnInitSDK(Engine& engine) {
    Info(engine, "初始化sdk");
    HostOf(engine).CallVoid("InitSDK");
}

void GameUtils::initBugly(Engine& engine, const std::string& oaid, const std::string& appVersion,
                          const std::string& buildNumber) {
    Info(engine, "initBugly:" + oaid + "|" + appVersion + "|" + buildNumber);
    HostOf(engine).CallVoid("initBugly", oaid, appVersion, buildNumber);
}

void GameUtils::RequestDaystep(Engine& engine, int32_t day) {
    Info(engine, "次日留存上报:" + std::to_string(day));
    HostOf(engine).CallVoid("dayStep", day);
}

void GameUtils::RequestRegister(Engine& engine, const std::string& platform) {
    Info(engine, "注册上报:" + platform);
    HostOf(engine).CallVoid("register", platform);
}

// The host receives all eight values in the order of the parameters. Several neighbours are
// strings, so a swapped pair would still compile.
void GameUtils::RequestOnPurchase(Engine& engine, const std::string& goodsType, const std::string& goodsName,
                                  const std::string& goodsId, int32_t count, const std::string& payChannel,
                                  const std::string& currency, bool isSuccess, int32_t amount) {
    Info(engine, "1充值上报:" + std::to_string(amount));
    HostOf(engine).CallVoid("onPurchase", goodsType, goodsName, goodsId, count, payChannel, currency, isSuccess,
                            amount);
}

void GameUtils::RequestOnPay(Engine& engine, int32_t amount) {
    // The leading 2 tells this log line from the one in RequestOnPurchase, which starts with 1.
    Info(engine, "2充值上报:" + std::to_string(amount));
    HostOf(engine).CallVoid("onPay", amount);
}

void GameUtils::onSignIn(Engine& engine, const std::string& strText) { HostOf(engine).CallVoid("onSignIn", strText); }

void GameUtils::onSignOff(Engine& engine) { HostOf(engine).CallVoid("onSignOff"); }

void GameUtils::onPageStart(Engine& engine, const std::string& strText) {
    HostOf(engine).CallVoid("onPageStart", strText);
}

void GameUtils::onPageEnd(Engine& engine, const std::string& strText) { HostOf(engine).CallVoid("onPageEnd", strText); }

// The json text goes over as a plain string; it is neither parsed nor checked here.
void GameUtils::onEventObject(Engine& engine, const std::string& eventId, const std::string& json) {
    HostOf(engine).CallVoid("onEventObject", eventId, json);
}

void GameUtils::SetScreenAutoRotation(Engine& engine) {
    Screen& screen = engine.Singleton<Screen>();
    screen.SetOrientation(ScreenOrientation::AutoRotation);
    screen.SetAutoRotateTo(AutoRotationTargets{false, false, false, false});
}

} // namespace lumbera
