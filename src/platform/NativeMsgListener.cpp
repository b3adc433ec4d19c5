/*
 * Turns messages from the host activity into log lines, stored values and calls into the game. A
 * table row per message says what to do with it. Both ways in, OnMessage with a name from outside
 * and the class's named methods, end in the same Receive, which carries out the row. A message
 * without a row is not handled here.
 */
#include "platform/NativeMsgListener.h"

#include "core/GameMgr.h"
#include "engine/scene/Engine.h"
#include "platform/GamePaySDK.h"

#include <algorithm>
#include <array>

namespace lumbera {
namespace {

using E = NativeMessage::Effect;

// Names must be unique, as Find takes the first match. The size must equal the number of rows:
// with fewer rows the array would end in entries with empty names.
constexpr std::array<NativeMessage, 20> kMessages = {{
    // Apple store: only ever sent by the host on its own, the shell asks for nothing there
    {"IStoreReqProductListSucc", "ApplePayGetProductsSucc:", "ApplePayGetProductsSucc", E::AppleProductsArrived},
    {"IStoreProductIdRet", "IStoreProductIdRet:", nullptr, E::StoreProductId},
    {"IStoreReqProductSucc", nullptr, "ApplePaySuccess"},
    {"IStoreHandleLostOrder", nullptr, "ApplePayHandleLostOrder"},
    {"IStoreReqProductFailed", "ApplePayFailed:", "ApplePayFailed"},
    // WeChat pay
    {"WXReqProductSucc", "WXPaySucc:", "WXPaySucc"},
    {"WXReqProductFailed", "WXPayFailed:", "WXPayFailed"},
    // start through an Android intent
    {"SetIntentParam", "SetIntentParam:", "SetIntentParam", E::SetIntentParam},
    // permissions
    {"OnRequestPermissionsResult", nullptr, "OnRequestPermissionsResult"},
    // WeChat login
    {"WXLoginReqProductSucc", "WXLoginSucc:", "WXLoginSucc"},
    {"WXLoginReqProductFailed", "WXLoginFailed:", "WXLoginFailed"},
    {"WXLoginReqProductCancel", "WXLoginCancel:", "WXLoginCancel"},
    // WeChat sharing
    {"WXShareReqProductSucc", "WXShareSucc:", "WXShareSucc"},
    {"WXShareReqProductFailed", "WXShareFailed:", "WXShareFailed"},
    {"WXShareReqProductCancel", "WXShareCancel:", "WXShareCancel"},
    // Alipay
    {"BindZFBRequestResult", "BindZFBRequestResult:", "BindZFBRequestResult"},
    {"ZFBReqProductSucc", "ZFBPaySucc:", "ZFBPaySucc"},
    // permissions
    {"GetPermissionResult", "GetPermissionResult:", "GetPermissionResult"},
    // one-key phone login: the token is a credential, so its line never carries it
    {"GetVerifyTokenSuccess", NativeMsgListener::kPhoneTokenLine, "phoneTokenSuccess", E::None, true},
    {"GetVerifyTokenFail", "phoneTokenFail:", "phoneTokenFail"},
}};

} // namespace

NativeMsgListener::NativeMsgListener(SceneObject& owner) : Component(owner) {}

std::span<const NativeMessage> NativeMsgListener::Messages() { return kMessages; }

// The pointer leads into the constant table, so it stays valid for the whole run.
const NativeMessage* NativeMsgListener::Find(std::string_view method) {
    const auto it = std::find_if(kMessages.begin(), kMessages.end(), [&](const auto& m) { return m.method == method; });
    return it == kMessages.end() ? nullptr : &*it;
}

bool NativeMsgListener::OnMessage(std::string_view method, const std::string& text) {
    const NativeMessage* message = Find(method);
    if (!message) return false;
    Receive(*message, text);
    return true;
}

// The name must be in the table, since Find's result is used unchecked; the methods in the header
// pass only names that are.
void NativeMsgListener::Receive(std::string_view method, const std::string& text) { Receive(*Find(method), text); }

void NativeMsgListener::Receive(const NativeMessage& message, const std::string& text) {
    Engine& engine = GetEngine();
    // For a row that logs without text the prefix is the whole line; the text itself still goes to
    // the game below.
    if (message.logPrefix) engine.GetLog().Info(message.logsWithoutText ? message.logPrefix : message.logPrefix + text);
    // Runs before the forward, so the flag or value is already set when the game hears of the
    // message.
    switch (message.effect) {
    case E::AppleProductsArrived:
        GamePaySDK::Of(engine).GetAppleProducts = true;
        break;
    case E::StoreProductId:
        m_iapCurrentProduct = text;
        break;
    case E::SetIntentParam:
        GameMgr::Instance(engine)->IntentParam = text;
        break;
    case E::None:
        break;
    }
    if (message.forwardedId) GameMgr::Instance(engine)->OnNativeMsgGet(message.forwardedId, text);
}

} // namespace lumbera
