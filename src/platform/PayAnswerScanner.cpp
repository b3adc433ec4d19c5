/*
 * Picks payment fields out of an answer without parsing it as JSON: the text is cut at colons and
 * commas, stripped of braces and quotes, and a piece that contains a key name is taken to be
 * followed by its value.
 */
#include "platform/PayAnswerScanner.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lumbera {

namespace {

bool Has(const std::string& piece, std::string_view key) { return piece.find(key) != std::string::npos; }

std::string Clean(std::string_view raw) {
    std::string piece;
    for (char c : raw) {
        const bool blank = c == '{' || c == '}' || c == '"' || c == '\'' || c == '\\' || c == ' ';
        if (!blank) piece += c;
    }
    return piece;
}

} // namespace

// For example {"appid":"wx1","sign":"A"} gives appid, wx1, sign, A. Empty parts are kept as pieces
// of their own.
std::vector<std::string> PayAnswerScanner::Pieces(std::string_view answer) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Goes one step past the last character so the final piece is pushed too; the result therefore
    // has at least one piece.
    for (size_t i = 0; i <= answer.size(); ++i) {
        if (i == answer.size() || answer[i] == ':' || answer[i] == ',') {
            pieces.push_back(Clean(answer.substr(start, i - start)));
            start = i + 1;
        }
    }
    return pieces;
}

WxReqInfo PayAnswerScanner::ScanWx(std::string_view answer, Log& log) {
    WxReqInfo info;
    // Tested in this order; the first key a piece holds wins.
    const std::array<std::pair<std::string_view, std::string WxReqInfo::*>, 8> keys{{
        {"appid", &WxReqInfo::appId},
        {"noncestr", &WxReqInfo::nonceStr},
        {"package", &WxReqInfo::packageValue},
        {"partnerid", &WxReqInfo::partnerId},
        {"prepayid", &WxReqInfo::prepayId},
        {"sign", &WxReqInfo::sign},
        {"timestamp", &WxReqInfo::timeStamp},
        {"OrderID", &WxReqInfo::orderId},
    }};
    const std::vector<std::string> pieces = Pieces(answer);
    // Stops one short because a hit reads the next piece. A later hit for the same field replaces
    // an earlier one.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (Has(piece, "valid") || Has(piece, "msg")) continue;
        auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return Has(piece, k.first); });
        if (key == keys.end()) continue;
        info.*(key->second) = pieces[i + 1];
        log.Info(piece + "=" + pieces[i + 1]);
    }
    return info;
}

std::string PayAnswerScanner::ScanAliOrderId(std::string_view answer, Log& log) {
    const std::vector<std::string> pieces = Pieces(answer);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!Has(pieces[i], "OrderID")) continue;
        // A key in the last piece has no value after it, so the result is empty, just as when no
        // key is found.
        if (i + 1 == pieces.size()) return {};
        log.Info(pieces[i] + "=" + pieces[i + 1]);
        return pieces[i + 1];
    }
    return {};
}

} // namespace lumbera
