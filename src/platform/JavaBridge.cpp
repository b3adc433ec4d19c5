/*
 * Makes the one host call that every typed call of the bridge ends in.
 */
#include "platform/JavaBridge.h"

namespace lumbera {

HostValue JavaBridge::Call(std::string_view method, std::span<const HostValue> args, HostValueKind resultKind) {
    HostCallResult result = host_->Call(method, args, resultKind);
    if (!result.ok) throw JavaBridgeError(result.error);
    // CallString, CallInt and CallBool read the answer with std::get and rely on this check; a
    // void call must answer None.
    if (KindOf(result.value) != resultKind)
        throw JavaBridgeError("Host method '" + std::string(method) + "' answered " +
                              HostValueKindName(KindOf(result.value)) + ", expected " + HostValueKindName(resultKind));
    return std::move(result.value);
}

} // namespace lumbera
