#pragma once

#include "platform_if/HostActivity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// How long an answer waits before the host sends it: a number of frames or seconds of the engine clock (at most
// one of them above zero; both zero sends it as soon as the call is done).
struct HostMessageDelay {
    int64_t frames = 0;
    double seconds = 0;

    bool None() const { return frames == 0 && seconds == 0; }
    friend bool operator==(const HostMessageDelay&, const HostMessageDelay&) = default;
};

// One message a rule sends back, and when.
struct HostRuleMessage {
    HostMessage message;
    HostMessageDelay delay;

    friend bool operator==(const HostRuleMessage&, const HostRuleMessage&) = default;
};

// How the desktop host answers one method: an optional return value and messages sent back after the call.
struct HostReply {
    std::optional<HostValue> returnValue;
    std::vector<HostRuleMessage> messages;
};

// The desktop host's answers per method name, from a JSON rules file, a JSON text or set by tests:
//   {"GetIMEI": {"return": "860000000000001",
//                "messages": [{"object": "GameMgr", "method": "GetIMEI", "text": "860000000000001"}]},
//    "WXLogin": {"messages": [{"object": "NativeMsgListener", "method": "WXLoginReqProductSucc",
//                              "text": "code=1", "afterFrames": 3}]}}
// A message may wait "afterFrames" (a whole number, 0 or more) or "afterSeconds" (a number, 0 or more), not both.
class HostRules {
public:
    // Both loaders replace the rules. On a problem they return a one-line error naming `source` (or the file)
    // and leave no rules; on success they return an empty string.
    std::string LoadFile(const std::filesystem::path& path);
    std::string LoadJson(std::string_view json, std::string_view source = "<text>");

    void Set(std::string method, HostReply reply) { replies_[std::move(method)] = std::move(reply); }
    const HostReply* Find(std::string_view method) const;
    const std::map<std::string, HostReply, std::less<>>& All() const { return replies_; }
    bool Empty() const { return replies_.empty(); }
    void Clear() { replies_.clear(); }

private:
    std::map<std::string, HostReply, std::less<>> replies_;
};

// The common first part of every rules error: "Failed to load host rules '<source>': ".
std::string HostRulesErrorPrefix(std::string_view source);
// The JSON pointer of a rule's method ("/WXLogin"), the start of the place a rules error names.
std::string HostRulePath(std::string_view method);

} // namespace lumbera
