/*
 * Plays the host's side of the method calls a client makes. Call checks name, argument kinds and
 * result kind against one fixed table, answers from rules_ or with a default value, records the
 * call, shows it to the observer and only then lets messages out. Messages go through two queues:
 * waiting_ holds those with a delay until AdvanceFrame finds them due, pending_ those ready to go.
 * FlushMessages alone runs the sink. SetRules checks rules against the same table, so Call need
 * not check a rule's return value again.
 */
#include "backends/DesktopHostActivity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace lumbera {
namespace {

// Short names that keep the table below readable; I, Z and V are also the letters JniType gives
// for these kinds.
constexpr HostValueKind T = HostValueKind::Text;
constexpr HostValueKind I = HostValueKind::Int;
constexpr HostValueKind Z = HostValueKind::Bool;
constexpr HostValueKind V = HostValueKind::None;

// Built on first use and never changed, so the pointers from FindMethod and the span from Methods
// stay valid while the program runs. Names must be unique: FindMethod stops at the first match, so
// a second overload would never be reached.
const std::vector<HostMethodSignature>& MethodTable() {
    static const std::vector<HostMethodSignature> table = {
        // login, share and payment
        {"WXLogin", {T, T}, V},
        {"WXShareImg", {T, T, T}, V},
        {"WXShareWeb", {T, T, T, T, T}, V},
        {"WXStartPay", {T, T, T, T, T}, V},
        {"YLStartPay", {T}, V},
        {"WxMiniPay", {T, T, T}, V},
        // device, channel and analytics
        {"CopyTextToClipboard", {T}, V},
        {"RequestPermissionList", {T}, V},
        {"getLoginToken", {I}, V},
        {"onKeyLogin", {I}, V},
        {"h5Pay", {T}, V},
        {"LoadWebApp", {T}, V},
        {"authV2", {T}, V},
        {"relaunchApp", {}, V},
        {"InitSDK", {}, V},
        {"initBugly", {T, T, T}, V},
        {"dayStep", {I}, V},
        {"register", {T}, V},
        {"onPurchase", {T, T, T, I, T, T, Z, I}, V},
        {"onPay", {I}, V},
        {"onSignIn", {T}, V},
        {"onSignOff", {}, V},
        {"onPageStart", {T}, V},
        {"onPageEnd", {T}, V},
        {"onEventObject", {T, T}, V},
        {"GetIMEI", {}, T},
        {"GetChannelInfo", {}, T},
        {"GetOperators", {}, T},
        {"GetTextFromClipboard", {}, T},
        {"RequestPermission", {T, T, I}, I},
        {"HasPermission", {T}, Z},
    };
    return table;
}

// JNI type descriptors. An absent argument goes to Java as a null Object, which no host method takes.
const char* JniType(HostValueKind kind, bool asResult) {
    switch (kind) {
    case HostValueKind::Text:
        return "Ljava/lang/String;";
    case HostValueKind::Int:
        return "I";
    case HostValueKind::Bool:
        return "Z";
    case HostValueKind::None:
        break;
    }
    return asResult ? "V" : "Ljava/lang/Object;";
}

// This form of std::equal compares the lengths too, so a missing or extra argument is a mismatch.
// The result kind must fit exactly: calling GetIMEI as if it returned nothing fails.
bool Matches(const HostMethodSignature& m, std::span<const HostValue> args, HostValueKind resultKind) {
    return m.result == resultKind &&
           std::equal(m.args.begin(), m.args.end(), args.begin(), args.end(),
                      [](HostValueKind kind, const HostValue& arg) { return kind == KindOf(arg); });
}

std::string FormatValue(const HostValue& value) {
    switch (KindOf(value)) {
    case HostValueKind::Text:
        // Written as a JSON string, so quotes and line breaks in the text are escaped and a call
        // stays on one line. Invalid UTF-8 is replaced; the default handler would throw.
        return nlohmann::json(std::get<std::string>(value))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case HostValueKind::Int:
        return std::to_string(std::get<int32_t>(value));
    case HostValueKind::Bool:
        return std::get<bool>(value) ? "true" : "false";
    case HostValueKind::None:
        break;
    }
    return "none";
}

} // namespace

std::span<const HostMethodSignature> DesktopHostActivity::Methods() { return MethodTable(); }

const HostMethodSignature* DesktopHostActivity::FindMethod(std::string_view name) {
    const auto& table = MethodTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const auto& m) { return m.name == name; });
    return it == table.end() ? nullptr : &*it;
}

std::string DesktopHostActivity::NoSuchMethodError(std::string_view method, std::span<const HostValue> args,
                                                   HostValueKind resultKind) {
    std::string cls(kHostActivityClass);
    // JNI writes class names with slashes. For h5Pay called with one Int and no result, the text
    // ends in .h5Pay(I)V and a closing quote.
    std::replace(cls.begin(), cls.end(), '.', '/');
    std::string text = "java.lang.NoSuchMethodError: no non-static method \"L" + cls + ";." + std::string(method) + "(";
    for (const HostValue& arg : args) text += JniType(KindOf(arg), false);
    text += ")";
    text += JniType(resultKind, true);
    text += "\"";
    return text;
}

HostCallResult DesktopHostActivity::Call(std::string_view method, std::span<const HostValue> args,
                                         HostValueKind resultKind) {
    const HostMethodSignature* signature = FindMethod(method);
    HostCallResult result;
    if (!signature || !Matches(*signature, args, resultKind)) {
        // A failed call is still recorded and observed like any other, but sends no messages.
        result = HostCallResult::Failure(NoSuchMethodError(method, args, resultKind));
    } else {
        const HostReply* reply = rules_.Find(method);
        // A rule may hold only messages; the method then returns the default of its kind. A value
        // that is given has the right kind, as SetRules compared it with the signature that
        // Matches has just compared with resultKind.
        result =
            HostCallResult::Success(reply && reply->returnValue ? *reply->returnValue : DefaultHostValue(resultKind));
        // Send only queues. Delivering here would run the sink before the call is recorded.
        if (reply)
            for (const HostRuleMessage& m : reply->messages) Send(m.message, m.delay);
    }
    // Numbering follows the size of calls_, so it starts at 1 again after ClearCalls. The
    // reference points into the vector and holds only until another call is recorded or the list
    // is cleared; the returned result is a separate copy, which calls made by the sink cannot
    // disturb.
    RecordedCall& call = calls_.emplace_back(RecordedCall{
        calls_.size() + 1, std::string(method), std::vector<HostValue>(args.begin(), args.end()), resultKind, result});
    if (observer_) observer_(call);
    FlushMessages();
    return result;
}

void DesktopHostActivity::SetMessageSink(HostMessageSink sink) {
    sink_ = std::move(sink);
    FlushMessages();
}

void DesktopHostActivity::SendMessage(HostMessage message, HostMessageDelay delay) {
    Send(std::move(message), delay);
    FlushMessages();
}

void DesktopHostActivity::Send(HostMessage message, HostMessageDelay delay) {
    if (delay.None())
        pending_.push_back(std::move(message));
    else
        waiting_.push_back({std::move(message), delay.frames, delay.seconds > 0, Now() + delay.seconds});
}

// With no clock set, a message waiting 2 seconds stays in waiting_, as 0 never reaches 2.
double DesktopHostActivity::Now() const { return clock_ ? clock_() : 0.0; }

size_t DesktopHostActivity::AdvanceFrame() {
    const double now = Now();
    const size_t before = pending_.size();
    // Sums of frame times drift by a few ulps; a message due "now" is not held back a frame by that.
    constexpr double kSlack = 1e-9;
    std::erase_if(waiting_, [&](Waiting& w) {
        // With a delay of 2 frames the counter is seen as 2, 1 and 0, so the message goes at the
        // third call.
        const bool due = w.bySeconds ? now + kSlack >= w.due : w.framesLeft-- == 0;
        if (due) pending_.push_back(std::move(w.message));
        return due;
    });
    // Taken before the flush empties pending_. Messages that were already pending, for want of a
    // sink, are not counted.
    const size_t due = pending_.size() - before;
    FlushMessages();
    return due;
}

void DesktopHostActivity::FlushMessages() {
    // A sink that calls back into the host only queues more; the outermost flush delivers them in order.
    if (flushing_) return;
    flushing_ = true;
    while (sink_ && !pending_.empty()) {
        // The queue is swapped out first because the sink may append to pending_ while the batch
        // is being walked; the outer loop then picks up what was added. Without a sink, messages
        // simply stay queued.
        std::vector<HostMessage> batch = std::exchange(pending_, {});
        for (HostMessage& message : batch) sink_(std::move(message));
    }
    flushing_ = false;
}

std::string DesktopHostActivity::SetRules(HostRules rules, std::string_view source) {
    // Cleared before checking, so a refused set leaves no rules at all instead of the previous
    // ones.
    rules_.Clear();
    for (const auto& [method, reply] : rules.All()) {
        const HostMethodSignature* signature = FindMethod(method);
        if (!signature) return HostRulesErrorPrefix(source) + HostRulePath(method) + ": the host has no such method";
        // A rule without a return value fits every method, whatever it returns.
        if (!reply.returnValue) continue;
        const HostValueKind given = KindOf(*reply.returnValue);
        if (signature->result == HostValueKind::None)
            return HostRulesErrorPrefix(source) + HostRulePath(method) +
                   "/return: the method returns nothing, the rule gives " + HostValueKindName(given);
        if (given != signature->result)
            return HostRulesErrorPrefix(source) + HostRulePath(method) + "/return: the method returns " +
                   HostValueKindName(signature->result) + ", the rule gives " + HostValueKindName(given);
    }
    rules_ = std::move(rules);
    return {};
}

std::string DesktopHostActivity::LoadRulesFile(const std::filesystem::path& path) {
    HostRules rules;
    if (std::string error = rules.LoadFile(path); !error.empty()) {
        // SetRules is not reached on this path, so the old rules are dropped here to leave the
        // same state as a refused set.
        rules_.Clear();
        return error;
    }
    return SetRules(std::move(rules), path.string());
}

std::string DesktopHostActivity::FormatCall(const RecordedCall& call) {
    std::string line = "#" + std::to_string(call.sequence) + " " + call.method + "(";
    // Text arguments come out quoted, so a comma inside one cannot be taken for a separator.
    for (size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + FormatValue(call.args[i]);
    line += ") -> ";
    line += call.result.ok ? FormatValue(call.result.value) : "error: " + call.result.error;
    return line;
}

} // namespace lumbera
