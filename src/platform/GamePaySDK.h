#pragma once

#include <cstdint>
#include <string>

namespace lumbera {

class Engine;

// The scripts' facade over the host's WeChat login and sharing, WeChat, UnionPay and WeChat mini-program
// payment: each operation is one call of the host activity's method of the same name, arguments in order; the
// answers come later as messages to NativeMsgListener. The Apple store operations do nothing here. A host
// method that is missing throws JavaBridgeError. The two flags live per engine (Of).
class GamePaySDK {
public:
    bool ApplePayInit = false;     // kept for scripts; the shell neither reads nor sets it
    bool GetAppleProducts = false; // set when the host announces the Apple product list

    static GamePaySDK& Of(Engine& engine);

    static void WXLogin(Engine& engine, const std::string& scope, const std::string& state);
    static void WXShareImg(Engine& engine, const std::string& openId, const std::string& path, const std::string& type);
    static void WXShareWeb(Engine& engine, const std::string& openId, const std::string& title,
                           const std::string& description, const std::string& webpageUrl, const std::string& type);
    // The host takes the time stamp as decimal text.
    static void WXStartPay(Engine& engine, const std::string& partnerId, const std::string& waresid,
                           const std::string& orderid, uint32_t timeStamp, const std::string& sign);
    static void YLStartPay(Engine& engine, const std::string& appPayRequest);
    static void WxMiniPay(Engine& engine, const std::string& appid, const std::string& userName,
                          const std::string& path);

    static void IStoreDestroy() {}
    static void InitIStorePay() {}
    static int32_t GetIStorePaymentCount() { return 0; }
    static void CheckIStoreHasLostOrders() {}
    static void FinishIStoreTransaction(const std::string& /*id*/) {}
    static void RequestIStoreProducts(const std::string& /*appData*/) {}
    static void IStoreBuyProduct(const std::string& /*productIdentifer*/) {}
};

} // namespace lumbera
