#pragma once

#include "platform_if/HostValue.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lumbera {

// The Java class of the host activity; the bridge's error texts name it.
inline constexpr std::string_view kHostActivityClass = "com.vantoq.lumbera.activity.MainActivity";

struct HostCallResult {
    bool ok = false;
    HostValue value;   // of the requested result kind when ok
    std::string error; // the bridge's error text when not ok

    static HostCallResult Success(HostValue value) { return {true, std::move(value), {}}; }
    static HostCallResult Failure(std::string error) { return {false, {}, std::move(error)}; }
};

// A message the host sends back later: a method of a component on the scene object of that name, one text.
struct HostMessage {
    std::string objectName;
    std::string method;
    std::string text;

    friend bool operator==(const HostMessage&, const HostMessage&) = default;
};

using HostMessageSink = std::function<void(HostMessage)>;

// The host activity: synchronous instance-method calls from the main thread, answers as messages later.
// Implementations throw nothing; failures come back as HostCallResult::Failure.
class IHostActivity {
public:
    virtual ~IHostActivity() = default;

    // Calls the public instance method `method` with `args`; the method is looked up by its name, the
    // argument kinds and `resultKind`, as the Java bridge does.
    virtual HostCallResult Call(std::string_view method, std::span<const HostValue> args, HostValueKind resultKind) = 0;

    // Where the host's messages go. The sink may be called from any thread, and from inside Call (the desktop
    // host sends a call's messages before the call returns), so it should only post the message onto the
    // main-thread queue.
    virtual void SetMessageSink(HostMessageSink sink) = 0;
};

} // namespace lumbera
