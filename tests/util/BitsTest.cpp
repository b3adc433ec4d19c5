// Addresses, bit flags and division at the edges of 32-bit numbers.
#include "util/GameUtils.h"
#include "util/IpParts.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace lumbera {
namespace {

TEST(Bits, IpPartsPutTheFirstPartInTheLowestByte) {
    using S = IpParts::Status;
    const struct {
        std::string address;
        S status;
        uint32_t value;
    } cases[] = {
        {"1.2.3.4", S::Ok, 67305985},
        {"255.255.255.255", S::Ok, 4294967295u},
        {"0.0.0.0", S::Ok, 0},
        {"0.0.0.255", S::Ok, 4278190080u},
        {"256.0.0.0", S::Ok, 256},     // carries into the next byte
        {"0.0.0.256", S::Overflow, 0}, // 2^32
        {"-1.0.0.0", S::Overflow, 0},
        {"0.0.0.2147483647", S::Overflow, 0},
        {" 1 .+2.3 .4", S::Ok, 67305985},
        {"1.2.3.4.5", S::Ok, 67305985}, // parts past the fourth are not read
        {"1.2.3.4.x", S::Ok, 67305985},
        {"1.2.3", S::TooFewParts, 0},
        {"", S::TooFewParts, 0},
        {"1234", S::TooFewParts, 0},
        {"a.b.c.d", S::BadPart, 0},
        {"1..3.4", S::BadPart, 0},
        {"1.2.3.", S::BadPart, 0},
        {"1.2.3.99999999999", S::BadPart, 0}, // beyond a 32-bit number
        {"1.2.3.+-4", S::BadPart, 0},
        {"1.2.3.4x", S::BadPart, 0},
        {"1.2.3.０", S::BadPart, 0},
    };
    for (const auto& c : cases) {
        const IpParts parts = ParseIpParts(c.address);
        EXPECT_EQ(parts.status, c.status) << c.address;
        EXPECT_EQ(parts.value, c.value) << c.address;
    }
    // badPart counts from 0, so the empty second part is 1.
    EXPECT_EQ(ParseIpParts("1..3.4").badPart, 1);
}

// Only the low five bits of the index count: 32 reads bit 0, -31 reads bit 1, -1 reads bit 31 and
// INT_MIN reads bit 0.
TEST(Bits, GetBitValueTakesTheIndexModulo32) {
    const struct {
        int32_t from, index;
        bool set;
    } cases[] = {
        {1, 0, true},        {1, 1, false},        {1, 32, true},      {2, -31, true},      {INT_MIN, 31, true},
        {INT_MIN, -1, true}, {INT_MAX, 31, false}, {1, INT_MIN, true}, {0, INT_MAX, false}, {-1, 17, true},
    };
    for (const auto& c : cases) EXPECT_EQ(GameUtils::GetBitValue(c.from, c.index), c.set) << c.from << " " << c.index;
}

// Unlike GetBitValue, an index of 32 or more is refused with out_of_range instead of wrapping. In
// 5 (binary 101), clearing bit 0 gives 4, setting bit 1 gives 7, and setting bit 2 changes
// nothing.
TEST(Bits, SetBitValueSetsAndClearsUpToTheSignBit) {
    EXPECT_EQ(GameUtils::SetBitValue(0, 31, true), INT_MIN);
    EXPECT_EQ(GameUtils::SetBitValue(-1, 31, false), INT_MAX);
    EXPECT_EQ(GameUtils::SetBitValue(5, 0, false), 4);
    EXPECT_EQ(GameUtils::SetBitValue(5, 1, true), 7);
    EXPECT_EQ(GameUtils::SetBitValue(5, 2, true), 5);
    for (uint16_t index : {uint16_t(32), uint16_t(65535)}) {
        try {
            GameUtils::SetBitValue(0, index, true);
            ADD_FAILURE() << "index " << index << " passed";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("'index'"), std::string::npos) << e.what();
        }
    }
}

// Quotients round toward zero and the remainder takes the sign of the dividend: -7 / 2 gives -3
// and -1. Dividing by 0 gives quotient 0 with the dividend as remainder, and INT_MIN / -1 wraps to
// INT_MIN. The plain C++ operators leave both cases undefined.
TEST(Bits, DivRemNeverFails) {
    const struct {
        int32_t a, b, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {5, 0, 0, 5},
        {INT_MIN, 0, 0, INT_MIN},
        {INT_MIN, -1, INT_MIN, 0},
        {INT_MIN, 1, INT_MIN, 0},
        {INT_MAX, -1, -INT_MAX, 0},
        {INT_MIN, INT_MAX, -1, -1},
    };
    for (const auto& c : cases) {
        // 12345 is none of the expected remainders, so a call that failed to write the result
        // would show.
        int32_t remainder = 12345;
        EXPECT_EQ(GameUtils::DivRem(c.a, c.b, remainder), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(remainder, c.remainder) << c.a << " / " << c.b;
    }
}

} // namespace
} // namespace lumbera
