/*
 * Turns a WeChat or Alipay purchase into one signed HTTP GET and keeps what the answer says. The
 * public order calls meet in StartOrder, which checks the config and builds the URL; OrderTask
 * then fetches it as a coroutine and fills lastWxOrder or lastAliOrder, so a result can arrive
 * long after Pay has returned. PayCallBack and UrlRequest stand apart from that path and leave
 * both stored orders alone.
 */
#include "platform/PayManager.h"

#include "base/Utf8.h"
#include "core/AppConfig.h"
#include "core/HttpGet.h"
#include "engine/scene/Engine.h"

namespace lumbera {

void PayManager::Pay(int32_t userId, int32_t configId, const std::string& openId, int32_t state, int32_t platformtype,
                     int32_t firstpay) {
    GetEngine().GetLog().Warning("CreatePayOrder userId=>" + std::to_string(userId) + " configId=>" +
                                 std::to_string(configId) + " openId=>" + openId + " platformtype=>" +
                                 std::to_string(platformtype) + " firstpay=>" + std::to_string(firstpay));
    CreatePayOrder(userId, configId, openId, state, platformtype, firstpay);
}

void PayManager::Pay(const std::string& appID, int32_t userId, int32_t configId, const std::string& PartnerID,
                     const std::string& sellerId, const std::string& privateKey, const std::string& subject,
                     const std::string& body, const std::string& total_amount, const std::string& NotifyURL,
                     int32_t state, int32_t platformtype, int32_t firstpay) {
    // Aggregate initialisation goes by position, so this list must follow the field order of
    // aliReqInfo; the empty braces are out_trade_no, which OrderTask fills in.
    aliReqInfo ali{appID, PartnerID, sellerId, privateKey, {}, subject, body, total_amount, NotifyURL};
    // The true flag and the filled optional must agree: the flag picks the URL's paytype, the
    // optional picks how the answer is read.
    StartOrder({userId, configId, true, {}, state, platformtype, firstpay}, std::move(ali));
}

void PayManager::CreatePayOrder(int32_t userId, int32_t configId, const std::string& openId, int32_t state,
                                int32_t platformtype, int32_t firstpay) {
    StartOrder({userId, configId, false, openId, state, platformtype, firstpay}, std::nullopt);
}

void PayManager::StartOrder(PayOrderRequest request, std::optional<aliReqInfo> ali) {
    const AppConfig* config = GetEngine().GetServices().Find<AppConfig>();
    if (!config || !config->pay.Configured()) {
        GetEngine().GetLog().Error("Pay order for user " + std::to_string(request.userId) +
                                   " not requested: config.json sets no 'payServer.baseUrl' and 'payServer.signKey'");
        return;
    }
    // Time and signature are fixed here, when the order is asked for, not when the request goes
    // out.
    StartTask(OrderTask(PayOrderUrl(config->pay, request, PayOrderTimeNow()), std::move(ali)));
}

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// references to the caller's strings would dangle across the co_await.
FrameTask PayManager::OrderTask(std::string url, std::optional<aliReqInfo> ali) {
    Engine& engine = GetEngine();
    if (!engine.GetServices().http.Wired()) {
        engine.GetLog().Error("Pay order not requested: " + engine.GetServices().http.MissingMessage());
        co_return;
    }
    engine.GetLog().Info(url);
    HttpGet get(engine.GetServices().http.Get(), url);
    co_await get;
    // An error page or a broken transfer is no order: it is reported and not read for order fields.
    if (!get.Failure().empty()) {
        engine.GetLog().Error("Pay order request failed: " + get.Failure() +
                              (get.Body().empty() ? "" : ": " + DecodeUtf8Text(get.Body())));
        co_return;
    }
    const std::string answer = DecodeUtf8Text(get.Body());
    engine.GetLog().Info(answer);
    if (ali) {
        // An answer without an order id still replaces lastAliOrder, with out_trade_no empty.
        ali->out_trade_no = PayAnswerScanner::ScanAliOrderId(answer, engine.GetLog());
        lastAliOrder = std::move(ali);
    } else {
        lastWxOrder = PayAnswerScanner::ScanWx(answer, engine.GetLog());
    }
}

void PayManager::PayCallBack(const std::string& retCode) {
    const size_t bar = retCode.find('|');
    if (bar == std::string::npos) return;
    const size_t end = retCode.find('|', bar + 1);
    // Takes the text between the first two bars, or all after the first when there is no second:
    // "WX|ERR_OK|x" has bars at 2 and 9, so 6 characters from 3 give "ERR_OK". Other codes log
    // nothing.
    const std::string code = retCode.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    Log& log = GetEngine().GetLog();
    if (code == "ERR_OK")
        log.Warning("用户支付操作完成!");
    else if (code == "ERR_USER_CANCEL")
        log.Warning("用户取消支付!");
    else if (code == "ERR_SENT_FAILED")
        log.Warning("用户支付失败!");
}

// The engine is held by reference, so it must outlive the task; the URL is the task's own copy.
FrameTask PayManager::UrlRequest(Engine& engine, std::string url) {
    engine.GetLog().Info(url);
    if (!engine.GetServices().http.Wired()) {
        engine.GetLog().Error("URL request '" + url + "' not sent: " + engine.GetServices().http.MissingMessage());
        co_return;
    }
    HttpGet get(engine.GetServices().http.Get(), url);
    co_await get;
    if (!get.Failure().empty()) engine.GetLog().Warning("URL request '" + url + "' failed: " + get.Failure());
}

} // namespace lumbera
