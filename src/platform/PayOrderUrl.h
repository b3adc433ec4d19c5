#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumbera {

struct PaySettings;

// What one order request asks the pay server for. An Alipay order carries no open id.
struct PayOrderRequest {
    int32_t userId = 0;
    int32_t configId = 0;
    bool alipay = false;
    std::string openId; // WeChat only
    int32_t state = 0;
    int32_t platformtype = 0;
    int32_t firstpay = 0;
};

// The current UTC time in whole seconds since 1970, rounded to the nearest second.
int64_t PayOrderTimeNow();

// MD5 of userId, the key and time (decimal, no separators) as 32 upper-case hex digits.
std::string PayOrderSign(int32_t userId, std::string_view signKey, int64_t time);

// The order request's URL below the settings' base address; the open id is percent-encoded (the other values
// are decimal numbers).
std::string PayOrderUrl(const PaySettings& settings, const PayOrderRequest& request, int64_t time);

} // namespace lumbera
