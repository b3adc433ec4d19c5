#include "base/PercentEncode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

using namespace lumbera;

namespace {

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in, out;
    };
    std::string everyOtherAscii, expected;
    for (int c = 0; c < 128; ++c) {
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        everyOtherAscii += char(c);
        if (unreserved) {
            expected += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            expected += hex;
        }
    }
    for (const Case& c : {
             Case{"", ""},
             Case{"AZaz09-._~", "AZaz09-._~"},
             Case{"a&b=c", "a%26b%3Dc"},
             Case{"x y+z%", "x%20y%2Bz%25"},
             Case{"\xe6\x94\xaf\xe4\xbb\x98", "%E6%94%AF%E4%BB%98"}, // non-ASCII: each UTF-8 byte
             Case{std::string("\0\xff", 2), "%00%FF"},
             Case{"/?#[]@!$'()*,;", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
             Case{everyOtherAscii, expected},
         }) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PercentEncode(c.in), c.out);
    }
}

} // namespace
