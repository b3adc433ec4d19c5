#pragma once

#include "platform_if/HostActivity.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// How the desktop host answers one method: an optional return value and messages sent back after the call.
struct HostReply {
    std::optional<HostValue> returnValue;
    std::vector<HostMessage> messages;
};

// The desktop host's answers per method name, from a JSON rules file, a JSON text or set by tests:
//   {"GetIMEI": {"return": "860000000000001",
//                "messages": [{"object": "GameMgr", "method": "GetIMEI", "text": "860000000000001"}]}}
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

} // namespace lumbera
