/*
 * Builds the query URL of a pay order and signs it. PayOrderUrl uses one time value for both the
 * time parameter and the signature, so the two always match; the key enters only the hash, not the
 * URL.
 */
#include "platform/PayOrderUrl.h"

#include "base/Md5.h"
#include "base/PercentEncode.h"
#include "core/AppConfig.h"

#include <cctype>
#include <chrono>

namespace lumbera {

int64_t PayOrderTimeNow() {
    using namespace std::chrono;
    return round<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string PayOrderSign(int32_t userId, std::string_view signKey, int64_t time) {
    // User 12, key "ab" and time 34 hash the text "12ab34".
    std::string text = std::to_string(userId);
    text += signKey;
    text += std::to_string(time);
    std::string hex = Md5Hex(text);
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string PayOrderUrl(const PaySettings& settings, const PayOrderRequest& request, int64_t time) {
    std::string url = settings.baseUrl + "//WS/NewMoblieInterface.ashx?action=CreatePayOrder";
    url += "&userid=" + std::to_string(request.userId);
    url += "&time=" + std::to_string(time);
    url += "&sign=" + PayOrderSign(request.userId, settings.signKey, time);
    url += "&configid=" + std::to_string(request.configId);
    if (request.alipay) {
        url += "&paytype=zfb";
    } else {
        url += "&paytype=wx";
        // Free text, unlike the numbers: a raw '&' would start another parameter.
        url += "&openid=" + PercentEncode(request.openId);
    }
    url += "&state=" + std::to_string(request.state);
    url += "&platformtype=" + std::to_string(request.platformtype);
    url += "&firstpay=" + std::to_string(request.firstpay);
    return url;
}

} // namespace lumbera
