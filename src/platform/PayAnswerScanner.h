#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Log;

// A WeChat order as the pay server answered it.
struct WxReqInfo {
    std::string appId;
    std::string partnerId;
    std::string prepayId;
    std::string packageValue;
    std::string nonceStr;
    std::string timeStamp;
    std::string sign;
    std::string orderId;
};

// A tolerant reading of the pay server's answer: the text cut at every ':' and ',', each piece stripped of
// braces, quotes, backslashes and spaces, and every piece tested as a key whose value is the next piece.
class PayAnswerScanner {
public:
    static std::vector<std::string> Pieces(std::string_view answer);

    // Fills the fields whose keys the answer holds, logging "key=value" for each; a key in the last piece has
    // no value and sets nothing.
    static WxReqInfo ScanWx(std::string_view answer, Log& log);
    // The value after the first piece holding "OrderID" (logged as "key=value"); empty without one.
    static std::string ScanAliOrderId(std::string_view answer, Log& log);
};

} // namespace lumbera
