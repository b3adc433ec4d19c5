#pragma once

#include "core/MonoSingletion.h"
#include "engine/tasks/FrameTask.h"
#include "platform/PayAnswerScanner.h"
#include "platform/PayOrderUrl.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumbera {

// Asks the pay server for WeChat and Alipay pay orders and logs what it answers; decodes the payment SDK's
// result codes. Outcomes are log lines only. The server's address and signing key come from the config.
class PayManager : public MonoSingletion<PayManager> {
    LUMBERA_TYPE(PayManager, Component)
public:
    using wxReqInfo = WxReqInfo;
    // An Alipay purchase as the caller described it; only `out_trade_no` is filled in, from the answer.
    struct aliReqInfo {
        std::string appID;
        std::string partnerID;
        std::string sellerId;
        std::string privateKey;
        std::string out_trade_no;
        std::string subject;
        std::string body;
        std::string total_amount;
        std::string NotifyURL;
    };

    using MonoSingletion<PayManager>::MonoSingletion;

    // A WeChat order (logged first).
    void Pay(int32_t userId, int32_t configId, const std::string& openId, int32_t state, int32_t platformtype,
             int32_t firstpay);
    // An Alipay order.
    void Pay(const std::string& appID, int32_t userId, int32_t configId, const std::string& PartnerID,
             const std::string& sellerId, const std::string& privateKey, const std::string& subject,
             const std::string& body, const std::string& total_amount, const std::string& NotifyURL, int32_t state,
             int32_t platformtype, int32_t firstpay);
    // A WeChat order without the log line.
    void CreatePayOrder(int32_t userId, int32_t configId, const std::string& openId, int32_t state,
                        int32_t platformtype, int32_t firstpay);
    // In-app purchases do not exist on this platform.
    void IAP(int32_t, const std::string&, const std::string&) {}
    // Logs what "<anything>|<code>" means for the codes "ERR_OK", "ERR_USER_CANCEL" and "ERR_SENT_FAILED".
    void PayCallBack(const std::string& retCode);
    // A task that fetches the URL and ignores the answer; the caller runs it.
    FrameTask NewUrlRequest(std::string url) { return UrlRequest(GetEngine(), std::move(url)); }
    // The same task without a manager: it may outlive the component.
    static FrameTask UrlRequest(Engine& engine, std::string url);

    // What the last finished order task read from the answer (for whoever looks; nothing else uses it).
    std::optional<wxReqInfo> lastWxOrder;
    std::optional<aliReqInfo> lastAliOrder;

private:
    void StartOrder(PayOrderRequest request, std::optional<aliReqInfo> ali);
    FrameTask OrderTask(std::string url, std::optional<aliReqInfo> ali);
};

} // namespace lumbera
