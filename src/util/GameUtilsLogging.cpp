// The text members that log what they could not do; the rest of them are pure (GameUtilsText.cpp,
// GameUtilsBits.cpp) and need no engine.
#include "engine/scene/Engine.h"
#include "net/Utf16.h"
#include "util/GameUtils.h"
#include "util/IpParts.h"

#include <stdexcept>

namespace lumbera {

std::string GameUtils::Char2String(Engine& engine, const std::optional<std::vector<uint16_t>>& chars) {
    if (!chars) {
        engine.GetLog().Error("Char2String: cannot convert the characters to text: no array was given");
        return "?";
    }
    return Utf16ToUtf8(std::u16string(chars->begin(), chars->end()));
}

uint32_t GameUtils::IPToUInt32(Engine& engine, const std::string& address) {
    const IpParts parts = ParseIpParts(address);
    switch (parts.status) {
    case IpParts::Status::Ok:
        return parts.value;
    case IpParts::Status::TooFewParts:
        engine.GetLog().Error("!!!!!!");
        return 0;
    case IpParts::Status::BadPart:
        throw std::invalid_argument("IPToUInt32: part " + std::to_string(parts.badPart) + " of '" + address +
                                    "' is not a 32-bit whole number");
    case IpParts::Status::Overflow:
        throw std::overflow_error("IPToUInt32: the parts of '" + address + "' make a value outside 0 to 4294967295");
    }
    return 0;
}

} // namespace lumbera
