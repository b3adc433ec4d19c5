#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace lumbera {

// One argument or result of a host activity call: nothing, a Java string, a Java int or a Java boolean.
using HostValue = std::variant<std::monostate, std::string, int32_t, bool>;

// The kinds in the order of HostValue's alternatives, so KindOf is the variant index.
enum class HostValueKind { None, Text, Int, Bool };

inline HostValueKind KindOf(const HostValue& value) { return static_cast<HostValueKind>(value.index()); }

inline const char* HostValueKindName(HostValueKind kind) {
    switch (kind) {
    case HostValueKind::None:
        return "none";
    case HostValueKind::Text:
        return "text";
    case HostValueKind::Int:
        return "int";
    case HostValueKind::Bool:
        return "boolean";
    }
    return "unknown";
}

// What a call of the given result kind returns when the host has nothing better to say.
inline HostValue DefaultHostValue(HostValueKind kind) {
    switch (kind) {
    case HostValueKind::Text:
        return std::string();
    case HostValueKind::Int:
        return int32_t{0};
    case HostValueKind::Bool:
        return false;
    case HostValueKind::None:
        break;
    }
    return std::monostate{};
}

} // namespace lumbera
