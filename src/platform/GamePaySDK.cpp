/*
 * Passes login, sharing and payment requests from scripts to the Android host activity. Each one
 * fetches the bridge through AndroidClass and makes a single void call, so a caller learns here
 * only of a failed call, by exception.
 */
#include "platform/GamePaySDK.h"

#include "engine/scene/Engine.h"
#include "platform/AndroidClass.h"

namespace lumbera {

GamePaySDK& GamePaySDK::Of(Engine& engine) { return engine.Singleton<GamePaySDK>(); }

void GamePaySDK::WXLogin(Engine& engine, const std::string& scope, const std::string& state) {
    AndroidClass::HostJavaObject(engine).CallVoid("WXLogin", scope, state);
}

void GamePaySDK::WXShareImg(Engine& engine, const std::string& openId, const std::string& path,
                            const std::string& type) {
    // The order must match the Java method's parameters; as all of them are texts, the compiler
    // would not notice a swap.
    AndroidClass::HostJavaObject(engine).CallVoid("WXShareImg", openId, path, type);
}

void GamePaySDK::WXShareWeb(Engine& engine, const std::string& openId, const std::string& title,
                            const std::string& description, const std::string& webpageUrl, const std::string& type) {
    AndroidClass::HostJavaObject(engine).CallVoid("WXShareWeb", openId, title, description, webpageUrl, type);
}

void GamePaySDK::WXStartPay(Engine& engine, const std::string& partnerId, const std::string& waresid,
                            const std::string& orderid, uint32_t timeStamp, const std::string& sign) {
    // The bridge passes integers as Java ints and throws above 2147483647, which a uint32_t can
    // exceed; 3000000000 gets through as text.
    AndroidClass::HostJavaObject(engine).CallVoid("WXStartPay", partnerId, waresid, orderid, std::to_string(timeStamp),
                                                  sign);
}

void GamePaySDK::YLStartPay(Engine& engine, const std::string& appPayRequest) {
    // Logged before the call, so the line is there even when the host call throws.
    engine.GetLog().Info("YLStartPay-------" + appPayRequest);
    AndroidClass::HostJavaObject(engine).CallVoid("YLStartPay", appPayRequest);
}

void GamePaySDK::WxMiniPay(Engine& engine, const std::string& appid, const std::string& userName,
                           const std::string& path) {
    engine.GetLog().Info("path-------" + path);
    AndroidClass::HostJavaObject(engine).CallVoid("WxMiniPay", appid, userName, path);
}

} // namespace lumbera
