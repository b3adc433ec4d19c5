/*
 * Binds GamePaySDK and PayManager as Lua classes. The small free functions adapt what does not
 * bind directly: flags reached through the engine, the overloaded Pay, and a task that scripts
 * receive wrapped.
 */
#include "platform/script_api.h"

#include "engine/scene/Engine.h"
#include "platform/GamePaySDK.h"
#include "platform/PayManager.h"
#include "script/binding/Binding.h"
#include "script/binding/ScriptTask.h"

namespace lumbera {

namespace {

using script::Class;

// Scripts see the flag as static, but it lives on the GamePaySDK object found through the engine,
// so getter and setter both take the engine.
bool GetApplePayInit(Engine& e) { return GamePaySDK::Of(e).ApplePayInit; }
void SetApplePayInit(Engine& e, bool v) { GamePaySDK::Of(e).ApplePayInit = v; }
bool GetGetAppleProducts(Engine& e) { return GamePaySDK::Of(e).GetAppleProducts; }
void SetGetAppleProducts(Engine& e, bool v) { GamePaySDK::Of(e).GetAppleProducts = v; }

void RegisterGamePaySDK(lua_State* L) {
    using S = GamePaySDK;
    Class<S>(L, "GamePaySDK")
        .StaticProperty<&GetApplePayInit, &SetApplePayInit>("ApplePayInit")
        .StaticProperty<&GetGetAppleProducts, &SetGetAppleProducts>("GetAppleProducts")
        .Static<&S::WXLogin>("WXLogin")
        .Static<&S::WXShareImg>("WXShareImg")
        .Static<&S::WXShareWeb>("WXShareWeb")
        .Static<&S::WXStartPay>("WXStartPay")
        .Static<&S::YLStartPay>("YLStartPay")
        .Static<&S::WxMiniPay>("WxMiniPay")
        .Static<&S::IStoreDestroy>("IStoreDestroy")
        .Static<&S::InitIStorePay>("InitIStorePay")
        .Static<&S::GetIStorePaymentCount>("GetIStorePaymentCount")
        .Static<&S::CheckIStoreHasLostOrders>("CheckIStoreHasLostOrders")
        .Static<&S::FinishIStoreTransaction>("FinishIStoreTransaction")
        .Static<&S::RequestIStoreProducts>("RequestIStoreProducts")
        .Static<&S::IStoreBuyProduct>("IStoreBuyProduct");
}

PayManager* PayInstance(Engine& engine) { return PayManager::Instance(engine); }

// Pay is overloaded, so its bare address is ambiguous; PayWx and PayAli give each overload a name
// of its own. Both are bound as "Pay" and differ in shape: 6 arguments starting with a number
// here, 13 starting with a string for Alipay.
void PayWx(PayManager& m, int32_t userId, int32_t configId, const std::string& openId, int32_t state,
           int32_t platformtype, int32_t firstpay) {
    m.Pay(userId, configId, openId, state, platformtype, firstpay);
}
void PayAli(PayManager& m, const std::string& appID, int32_t userId, int32_t configId, const std::string& PartnerID,
            const std::string& sellerId, const std::string& privateKey, const std::string& subject,
            const std::string& body, const std::string& total_amount, const std::string& NotifyURL, int32_t state,
            int32_t platformtype, int32_t firstpay) {
    m.Pay(appID, userId, configId, PartnerID, sellerId, privateKey, subject, body, total_amount, NotifyURL, state,
          platformtype, firstpay);
}
// Unlike Pay, which starts its own task, this hands the task back for the script to run.
ScriptTask NewUrlRequest(PayManager& m, std::string url) { return ScriptTask(m.NewUrlRequest(std::move(url))); }

void RegisterPayManager(lua_State* L) {
    // NewUrlRequest returns a ScriptTask, so that type is registered with the Lua state along with
    // the class.
    script::RegisterScriptTask(L);
    Class<PayManager>(L, "PayManager")
        .StaticProperty<&PayInstance>("Instance")
        .Method<&PayWx, &PayAli>("Pay")
        .Method<&PayManager::IAP>("IAP")
        .Method<&PayManager::PayCallBack>("PayCallBack")
        .Method<&NewUrlRequest>("NewUrlRequest");
}

} // namespace

void RegisterPlatformScriptApi(lua_State* L) {
    RegisterGamePaySDK(L);
    RegisterPayManager(L);
}

} // namespace lumbera
