#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumbera {

// What the listener does with one message of the host.
struct NativeMessage {
    enum class Effect { None, AppleProductsArrived, StoreProductId, SetIntentParam };

    std::string_view method; // the message's name, a method of the listener
    const char* logPrefix;   // the log line, followed by the text; null for none
    const char* forwardedId; // the message id the game table hears; null when not forwarded
    Effect effect = Effect::None;
    bool logsWithoutText = false; // the log line stands alone: the text is a secret
};

// Hears the host activity's answers (login, payment, sharing, permissions, phone login), logs them, keeps a
// few values and forwards them to the game table through GameMgr::OnNativeMsgGet. The host addresses it by the
// name of its scene object, kObjectName, and the method name; messages reach it on the main thread.
class NativeMsgListener : public Component {
    LUMBERA_TYPE(NativeMsgListener, Component)
public:
    static constexpr const char* kObjectName = "NativeMsgListener";
    // The line logged for a phone login token in place of the token.
    static constexpr const char* kPhoneTokenLine = "phoneTokenSuccess: a phone login token arrived";

    explicit NativeMsgListener(SceneObject& owner);

    std::optional<std::string> m_iapCurrentProduct; // the product id last announced by the host

    void IStoreReqProductListSucc(const std::string& msg) { Receive("IStoreReqProductListSucc", msg); }
    void IStoreProductIdRet(const std::string& msg) { Receive("IStoreProductIdRet", msg); }
    void IStoreReqProductSucc(const std::string& msg) { Receive("IStoreReqProductSucc", msg); }
    void IStoreHandleLostOrder(const std::string& msg) { Receive("IStoreHandleLostOrder", msg); }
    void IStoreReqProductFailed(const std::string& msg) { Receive("IStoreReqProductFailed", msg); }
    void WXReqProductSucc(const std::string& msg) { Receive("WXReqProductSucc", msg); }
    void WXReqProductFailed(const std::string& msg) { Receive("WXReqProductFailed", msg); }
    void SetIntentParam(const std::string& msg) { Receive("SetIntentParam", msg); }
    void OnRequestPermissionsResult(const std::string& msg) { Receive("OnRequestPermissionsResult", msg); }
    void WXLoginReqProductSucc(const std::string& msg) { Receive("WXLoginReqProductSucc", msg); }
    void WXLoginReqProductFailed(const std::string& msg) { Receive("WXLoginReqProductFailed", msg); }
    void WXLoginReqProductCancel(const std::string& msg) { Receive("WXLoginReqProductCancel", msg); }
    void WXShareReqProductSucc(const std::string& msg) { Receive("WXShareReqProductSucc", msg); }
    void WXShareReqProductFailed(const std::string& msg) { Receive("WXShareReqProductFailed", msg); }
    void WXShareReqProductCancel(const std::string& msg) { Receive("WXShareReqProductCancel", msg); }
    void BindZFBRequestResult(const std::string& msg) { Receive("BindZFBRequestResult", msg); }
    void ZFBReqProductSucc(const std::string& msg) { Receive("ZFBReqProductSucc", msg); }
    void GetPermissionResult(const std::string& msg) { Receive("GetPermissionResult", msg); }
    void GetVerifyTokenSuccess(const std::string& msg) { Receive("GetVerifyTokenSuccess", msg); }
    void GetVerifyTokenFail(const std::string& msg) { Receive("GetVerifyTokenFail", msg); }

    // The host's messages by name; a name that is none of them is left to the object's other components.
    bool OnMessage(std::string_view method, const std::string& text) override;

    // Every message the listener takes, and the one named `method` (null when none).
    static std::span<const NativeMessage> Messages();
    static const NativeMessage* Find(std::string_view method);

private:
    void Receive(std::string_view method, const std::string& text);
    void Receive(const NativeMessage& message, const std::string& text);
};

} // namespace lumbera
