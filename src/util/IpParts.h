#pragma once

#include <cstdint>
#include <string_view>

namespace lumbera {

// The dotted parts of an address combined with the first part in the lowest byte:
// part3 * 2^24 | part2 * 2^16 | part1 * 2^8 | part0. Each of the first four parts is a 32-bit whole number
// (surrounding blanks and a sign allowed); parts beyond the fourth are not read.
struct IpParts {
    enum class Status { Ok, TooFewParts, BadPart, Overflow };
    Status status = Status::Ok;
    uint32_t value = 0;
    int badPart = -1; // the 0-based part that is not a whole number
};

IpParts ParseIpParts(std::string_view address);

} // namespace lumbera
