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
// answers from rules and sends the rules' messages back through the sink once the call's work is done (or, for
// a message with a delay, once the delay has run out).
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

    // A message the host sends on its own, not as the answer to a call (now, or after the delay).
    void SendMessage(HostMessage message, HostMessageDelay delay = {});

    // The clock that delays in seconds count on (seconds, growing); without one it stands at 0.
    void SetClock(std::function<double()> now) { clock_ = std::move(now); }
    // Called once at the start of every frame, before its work: a message sent with a delay of N frames goes out
    // at the (N+1)th call after it was sent, so it arrives N frames after one sent at the same moment without a
    // delay; one waiting seconds goes out at the first call at which the clock has reached its time. Returns
    // how many went out.
    size_t AdvanceFrame();
    // Messages sent with a delay that has not run out yet.
    size_t WaitingMessages() const { return waiting_.size(); }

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
    struct Waiting {
        HostMessage message;
        int64_t framesLeft = 0; // frame ends still to pass before it goes
        bool bySeconds = false;
        double due = 0; // clock time it goes at, when by seconds
    };

    void Send(HostMessage message, HostMessageDelay delay);
    void FlushMessages();
    double Now() const;

    HostRules rules_;
    std::vector<RecordedCall> calls_;
    std::vector<HostMessage> pending_;
    std::vector<Waiting> waiting_;
    std::function<double()> clock_;
    HostMessageSink sink_;
    std::function<void(const RecordedCall&)> observer_;
    bool flushing_ = false;
};

} // namespace lumbera
