#include "platform/script_api.h"

#include "engine/scene/Engine.h"
#include "platform/GamePaySDK.h"
#include "script/binding/Binding.h"

namespace lumbera {

namespace {

bool GetApplePayInit(Engine& e) { return GamePaySDK::Of(e).ApplePayInit; }
void SetApplePayInit(Engine& e, bool v) { GamePaySDK::Of(e).ApplePayInit = v; }
bool GetGetAppleProducts(Engine& e) { return GamePaySDK::Of(e).GetAppleProducts; }
void SetGetAppleProducts(Engine& e, bool v) { GamePaySDK::Of(e).GetAppleProducts = v; }

} // namespace

void RegisterPlatformScriptApi(lua_State* L) {
    using S = GamePaySDK;
    script::Class<S>(L, "GamePaySDK")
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

} // namespace lumbera
