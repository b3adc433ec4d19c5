#include "base/Md5.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

TEST(Md5, KnownDigestsInLowercaseHexWholeOrInPieces) {
    struct Case {
        std::string bytes, hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Md5Hex(c.bytes), c.hex);
        Md5 pieces;
        for (char b : c.bytes) pieces.Update(std::string_view(&b, 1));
        EXPECT_EQ(pieces.Hex(), c.hex);
    }
}

} // namespace
