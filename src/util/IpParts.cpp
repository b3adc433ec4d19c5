#include "util/IpParts.h"

#include <array>
#include <charconv>
#include <optional>

namespace lumbera {

namespace {

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<int32_t> WholeNumber(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand. The check
    // after it refuses "+-5", which would otherwise read as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

IpParts ParseIpParts(std::string_view address) {
    IpParts out;
    std::array<std::string_view, 4> parts;
    size_t count = 0;
    size_t at = 0;
    // A dot at the end still yields a piece: "1.2.3." has four, the last one empty and so a
    // BadPart.
    while (count < parts.size()) {
        const size_t dot = address.find('.', at);
        parts[count++] = address.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    if (count < parts.size()) {
        out.status = IpParts::Status::TooFewParts;
        return out;
    }
    int64_t combined = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<int32_t> part = WholeNumber(parts[i]);
        if (!part) {
            out.status = IpParts::Status::BadPart;
            out.badPart = int(i);
            return out;
        }
        // Each part shifted by whole bytes stays within 64 bits (at most 2^31 * 2^24); a negative one keeps its
        // sign bits, so the combination is negative and overflows below.
        combined |= int64_t(*part) * (int64_t(1) << (8 * i));
    }
    if (combined < 0 || combined > int64_t(UINT32_MAX)) {
        out.status = IpParts::Status::Overflow;
        return out;
    }
    out.value = uint32_t(combined);
    return out;
}

} // namespace lumbera
