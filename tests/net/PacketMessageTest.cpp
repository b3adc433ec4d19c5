/*
 * Checks the wire form of a message, four bytes of command id and then the payload, by encoding
 * each case and decoding the result. Input too short for the id must give no packet and one log
 * line. The remaining checks cover a packet's text form and two constants.
 */
#include "net/PacketMessage.h"
#include "engine/core/Log.h"
#include "net/Define.h"
#include "net/NetPacketCenter.h"
#include "net/PacketInfo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumbera;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PacketMessage, EncodesCommandIdLittleEndianThenPayload) {
    struct Case {
        int32_t id;
        std::optional<Bytes> payload;
        Bytes wire;
    };
    // The cases are an absent, an empty and a filled payload. 0x01020304 shows the byte order, 4,
    // 3, 2, 1, and -2 shows that the sign survives.
    for (const Case& c : {Case{1, std::nullopt, {1, 0, 0, 0}}, Case{-2, Bytes{}, {0xFE, 0xFF, 0xFF, 0xFF}},
                          Case{0x01020304, Bytes{9, 0, 8}, {4, 3, 2, 1, 9, 0, 8}}}) {
        // Names the id of the failing case in the test output.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(PacketMessage::Encode(c.id, c.payload), c.wire);
        Log log;
        auto back = PacketMessage::Decode(c.wire, 3, log);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->CmdID, c.id);
        EXPECT_EQ(back->SocketType, 3);
        EXPECT_EQ(back->TimeStamp, 0);
        ASSERT_TRUE(back->PacketBytes); // present even when empty
        // Absent and empty payloads look the same on the wire, so both decode as empty.
        EXPECT_EQ(*back->PacketBytes, c.payload.value_or(Bytes{}));
    }
}

TEST(PacketMessage, TooShortForACommandIdIsLoggedAndDropped) {
    for (const Bytes& shortMessage : {Bytes{}, Bytes{1}, Bytes{1, 2, 3}}) {
        // A new log for each message, so that exactly one line can be expected.
        Log log;
        std::vector<std::string> lines;
        log.AddSink([&](const LogEntry& e) { lines.push_back(e.text); });
        EXPECT_FALSE(PacketMessage::Decode(shortMessage, 2, log));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Dropped a message of " + std::to_string(shortMessage.size()) +
                                " bytes on socket type 2: too short for a command id (4 bytes)");
    }
}

TEST(PacketInfo, PrintsCommandAndSocket) {
    EXPECT_EQ(PacketInfo(7, 0, std::nullopt, 3).ToString(), "Cmd:7.Socket:3");
    EXPECT_EQ(PacketInfo(-1, 5, Bytes{1}, 0).ToString(), "Cmd:-1.Socket:0");
    EXPECT_EQ(NetPacketCenter::CMD_MULT, 10000);
    EXPECT_EQ(Define::INVALID_DWORD, 0xFFFFFFFFu);
}

} // namespace
