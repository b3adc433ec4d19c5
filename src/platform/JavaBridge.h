#pragma once

#include "platform_if/HostActivity.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace lumbera {

// A failed host call, carrying the bridge's error text; the script bindings turn it into a script error.
class JavaBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Synchronous calls of the host activity's instance methods with C++ arguments. Texts become Java strings,
// bools Java booleans, other integers Java ints (range checked).
class JavaBridge {
public:
    explicit JavaBridge(IHostActivity& host) : host_(&host) {}

    template <class... Args> void CallVoid(std::string_view method, const Args&... args) {
        Invoke(method, HostValueKind::None, args...);
    }
    template <class... Args> std::string CallString(std::string_view method, const Args&... args) {
        return std::get<std::string>(Invoke(method, HostValueKind::Text, args...));
    }
    template <class... Args> int32_t CallInt(std::string_view method, const Args&... args) {
        return std::get<int32_t>(Invoke(method, HostValueKind::Int, args...));
    }
    template <class... Args> bool CallBool(std::string_view method, const Args&... args) {
        return std::get<bool>(Invoke(method, HostValueKind::Bool, args...));
    }

    // The untyped call under the others: throws JavaBridgeError when the host reports an error or answers
    // with a value of another kind.
    HostValue Call(std::string_view method, std::span<const HostValue> args, HostValueKind resultKind);

    template <class T> static HostValue ToHostValue(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value;
        } else if constexpr (std::is_integral_v<T>) {
            if (!std::in_range<int32_t>(value))
                throw JavaBridgeError("Java int argument out of range: " + std::to_string(value));
            return static_cast<int32_t>(value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else {
            static_assert(std::is_same_v<T, HostValue>, "host calls take texts, integers and booleans");
            return value;
        }
    }

private:
    template <class... Args> HostValue Invoke(std::string_view method, HostValueKind kind, const Args&... args) {
        const std::array<HostValue, sizeof...(Args)> values{ToHostValue(args)...};
        return Call(method, values, kind);
    }

    IHostActivity* host_;
};

} // namespace lumbera
