#pragma once

#include "backends/HostRules.h"
#include "platform_if/HostActivity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// A method of the host activity as the Java bridge finds it: name, argument kinds, result kind.
struct HostMethodSignature {
    std::string_view name;
    std::vector<HostValueKind> args;
    HostValueKind result;
};

struct RecordedCall {
    uint64_t sequence = 0; // 1, 2, ... in call order
    std::string method;
    std::vector<HostValue> args;
    HostValueKind resultKind = HostValueKind::None;
    HostCallResult result;
};

// The desktop stand-in for the phone's host activity. It knows every method the shell calls, records each call,
// answers from rules and sends the rules' messages back through the sink once the call's work is done.
// Main thread only; the sink is called on the calling thread.
class DesktopHostActivity : public IHostActivity {
public:
    HostCallResult Call(std::string_view method, std::span<const HostValue> args, HostValueKind resultKind) override;
    // Messages that arrive while no sink is set are kept and delivered when one is set.
    void SetMessageSink(HostMessageSink sink) override;

    // Replaces the rules. A rule for a method the host lacks, or a return value of the wrong kind, is refused:
    // the result is a one-line error naming `source` and no rules are kept.
    std::string SetRules(HostRules rules, std::string_view source = "<rules>");
    std::string LoadRulesFile(const std::filesystem::path& path);
    const HostRules& Rules() const { return rules_; }

    // A message the host sends on its own, not as the answer to a call.
    void SendMessage(HostMessage message);

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Sees each call as it is recorded, e.g. to write a host log while the client runs.
    void SetCallObserver(std::function<void(const RecordedCall&)> observer) { observer_ = std::move(observer); }

    // One line per call: `#3 RequestPermission("a", "b", 7) -> 0`, or `-> error: <text>`.
    static std::string FormatCall(const RecordedCall& call);

    // Every method of the host activity, and the one named `name` (nullptr when there is none).
    static std::span<const HostMethodSignature> Methods();
    static const HostMethodSignature* FindMethod(std::string_view name);
    // The error the Java bridge gives when no method fits the name, argument kinds and result kind.
    static std::string NoSuchMethodError(std::string_view method, std::span<const HostValue> args,
                                         HostValueKind resultKind);

private:
    void FlushMessages();

    HostRules rules_;
    std::vector<RecordedCall> calls_;
    std::vector<HostMessage> pending_;
    HostMessageSink sink_;
    std::function<void(const RecordedCall&)> observer_;
    bool flushing_ = false;
};

} // namespace lumbera
