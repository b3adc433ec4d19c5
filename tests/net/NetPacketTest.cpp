/*
 * Checks the byte layout of packet records in both directions and the sizes computed for them.
 * Each record made here describes its fields in a static PacketClass, and writing, reading and
 * measuring are all tested against that description. Numbers go low byte first with no padding
 * between fields, and annotated arrays are cut or zero-filled to their fixed length. Problems with
 * a field are reported through the log, which the fixture captures, so many tests also check that
 * it stayed empty or holds the expected error.
 */
#include "net/NetPacket.h"
#include "engine/core/Log.h"
#include "net/PacketFields.h"
#include "net/TCP_Head.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace lumbera;

namespace {

using Bytes = std::vector<uint8_t>;

// Records with the fields the header records lack: two-level arrays, unsupported and unannotated fields.
class Grid : public NetPacket {
public:
    std::vector<std::vector<uint8_t>> cells;
    uint8_t tail = 0;
    // The description is built once, on first use, and the same object is returned from then on.
    // The size cache is looked up with this object.
    static const PacketClass& StaticClass() {
        // The annotation gives 2 rows of 3 bytes, so with tail the record takes 2 * 3 + 1 = 7
        // bytes.
        static const PacketClass cls{"Grid",
                                     {PacketFields::Of<&Grid::cells>("cells", PacketFieldAttribute{2, 3}),
                                      PacketFields::Of<&Grid::tail>("tail")}};
        return cls;
    }
    const PacketClass& Class() const override { return StaticClass(); }
};

// Takes 11 bytes: two commands of 4 bytes each and three flags of one byte each.
class Commands : public NetPacket {
public:
    std::vector<TCP_Command> list;
    std::vector<bool> flags;
    static const PacketClass& StaticClass() {
        static const PacketClass cls{"Commands",
                                     {PacketFields::Of<&Commands::list>("list", PacketFieldAttribute{2}),
                                      PacketFields::Of<&Commands::flags>("flags", PacketFieldAttribute{3})}};
        return cls;
    }
    const PacketClass& Class() const override { return StaticClass(); }
};

// Puts the two fields that can't be handled between two that can, so a test sees whether the
// fields after them still land in the right place.
class Faulty : public NetPacket {
public:
    uint16_t before = 0;
    std::string text;
    std::vector<int32_t> unannotated;
    uint16_t after = 0;
    static const PacketClass& StaticClass() {
        static const PacketClass cls{
            "Faulty",
            {PacketFields::Of<&Faulty::before>("before"), PacketFields::Of<&Faulty::text>("text"),
             PacketFields::Of<&Faulty::unannotated>("unannotated"), PacketFields::Of<&Faulty::after>("after")}};
        return cls;
    }
    const PacketClass& Class() const override { return StaticClass(); }
};

class NetPacketTest : public ::testing::Test {
protected:
    // Has to stay above capture, which is constructed from it: members are initialised in the
    // order declared.
    Log log;
    LogCapture capture{log};
    NetPacketSizeCache cache;
};

TEST_F(NetPacketTest, CommandBytes) {
    TCP_Command c;
    c.wMainCmdID = 0x0102;
    c.wSubCmdID = 3;
    EXPECT_EQ(c.Serialize(log), (Bytes{0x02, 0x01, 0x03, 0x00}));
}

// The record is 59 bytes: 4 for dwCmdFlag, 8 left at zero, 33 for the MD5, 4 for dwPort, 2 for
// dwPacketSize and 8 for ulCmdNo. An unset MD5 still takes its 33 bytes, so the later offsets
// don't move.
TEST_F(NetPacketTest, MessageHeadMd5IsAlwaysThirtyThreeBytes) {
    NetMessageHead h;
    h.dwCmdFlag = 0x11223344;
    h.dwPort = 0xAABBCCDD;
    h.dwPacketSize = 0x0102;
    h.ulCmdNo = -2;
    Bytes absent = h.Serialize(log);
    Bytes expected = {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), 33, 0);
    expected.insert(expected.end(), {0xDD, 0xCC, 0xBB, 0xAA, 0x02, 0x01});
    expected.insert(expected.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(absent, expected);

    // Fills 40 bytes with 1 to 40. Only the first 33 are written, at offsets 12 to 44, and cutting
    // the rest is not logged.
    h.szCdkeyMd5.resize(40);
    std::iota(h.szCdkeyMd5.begin(), h.szCdkeyMd5.end(), uint8_t{1});
    const Bytes cut = h.Serialize(log);
    ASSERT_EQ(cut.size(), 59u);
    EXPECT_EQ(Bytes(cut.begin() + 12, cut.begin() + 45), Bytes(h.szCdkeyMd5.begin(), h.szCdkeyMd5.begin() + 33));
    EXPECT_EQ(cut[45], 0xDD); // dwPort follows at once
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(NetPacketTest, HeaderSizesAreCachedPerClass) {
    // 77 bytes of TCP_Info, 59 of them in its NetMessageHead, plus 4 bytes of command make 81.
    EXPECT_EQ(NetPacket::NetPacketSize<TCP_Head>(cache, log), 81);
    const int walks = cache.Walks();
    EXPECT_EQ(walks, 4); // TCP_Head, TCP_Info, NetMessageHead, TCP_Command
    EXPECT_EQ(NetPacket::NetPacketSize<TCP_Head>(cache, log), 81);
    // Measuring the outer record stored the sizes of the nested ones too, so these three calls add
    // no walk.
    EXPECT_EQ(NetPacket::NetPacketSize<TCP_Info>(cache, log), 77);
    EXPECT_EQ(NetPacket::NetPacketSize<NetMessageHead>(cache, log), 59);
    EXPECT_EQ(NetPacket::NetPacketSize<TCP_Command>(cache, log), 4);
    EXPECT_EQ(cache.Walks(), walks);
}

TEST_F(NetPacketTest, HeadRoundTripsAndKeepsItsSize) {
    TCP_Head head;
    // Measured before any field is set, to show that the size doesn't depend on the content.
    const size_t zeroSize = head.Serialize(log).size();
    head.TCPInfo.wEnPacketSize = 0xFFFF;
    head.TCPInfo.dwClientPort = 7;
    head.TCPInfo.ulCmdNo = 1234567890123LL;
    head.TCPInfo.netHead.szCdkeyMd5 = Bytes(33, 0x5A);
    head.TCPInfo.netHead.ulCmdNo = -9;
    head.TCPInfo.cbDataKind = 3;
    head.TCPInfo.cbCheckCode = 0x80;
    head.TCPInfo.wPacketSize = 81;
    head.CommandInfo.wMainCmdID = 3;
    head.CommandInfo.wSubCmdID = 5;
    const Bytes bytes = head.Serialize(log);
    EXPECT_EQ(bytes.size(), 81u);
    EXPECT_EQ(zeroSize, 81u);
    // The command comes last, after the 77 bytes of TCP_Info.
    EXPECT_EQ(Bytes(bytes.begin() + 77, bytes.end()), (Bytes{3, 0, 5, 0}));

    const TCP_Head back = NetPacket::Deserialize<TCP_Head>(bytes, log);
    // Writing the result again and comparing bytes covers the whole record; the checks below
    // single out the sign and the array.
    EXPECT_EQ(back.Serialize(log), bytes);
    EXPECT_EQ(back.TCPInfo.netHead.ulCmdNo, -9);
    EXPECT_EQ(back.TCPInfo.netHead.szCdkeyMd5, Bytes(33, 0x5A));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(NetPacketTest, ShortInputReadsZeros) {
    const TCP_Command c = NetPacket::Deserialize<TCP_Command>(Bytes{0x05, 0x00}, log);
    EXPECT_EQ(c.wMainCmdID, 5);
    EXPECT_EQ(c.wSubCmdID, 0);
    const NetMessageHead h = NetPacket::Deserialize<NetMessageHead>(Bytes{}, log);
    EXPECT_EQ(h.szCdkeyMd5, Bytes(33, 0)); // an annotated array always comes back at its fixed length
}

TEST_F(NetPacketTest, TwoLevelArrayIsPaddedOuterIndexMajor) {
    Grid g;
    g.cells = {{7}};
    g.tail = 9;
    // The row {7} is filled up to 7, 0, 0, the missing second row becomes three zeros, and tail
    // follows.
    EXPECT_EQ(g.Serialize(log), (Bytes{7, 0, 0, 0, 0, 0, 9}));
    // Too long in both directions: the 4 is cut from the first row, {5} is filled up, and the
    // third row is dropped.
    g.cells = {{1, 2, 3, 4}, {5}, {6, 6}};
    const Bytes bytes = g.Serialize(log);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 5, 0, 0, 9}));
    EXPECT_EQ(NetPacket::NetPacketSize<Grid>(cache, log), 7);
    const Grid back = NetPacket::Deserialize<Grid>(bytes, log);
    // Reading can't tell padding from data, so both rows come back with three elements.
    EXPECT_EQ(back.cells, (std::vector<Bytes>{{1, 2, 3}, {5, 0, 0}}));
    EXPECT_EQ(back.tail, 9);
}

TEST_F(NetPacketTest, ArraysOfRecordsAndFlags) {
    Commands c;
    c.list.resize(1);
    c.list[0].wMainCmdID = 1;
    c.flags = {true, false, true, true};
    const Bytes bytes = c.Serialize(log);
    // The missing second command is written as four zero bytes, and the fourth flag is cut.
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(NetPacket::NetPacketSize<Commands>(cache, log), 11);
    const Commands back = NetPacket::Deserialize<Commands>(bytes, log);
    ASSERT_EQ(back.list.size(), 2u);
    EXPECT_EQ(back.list[0].wMainCmdID, 1);
    EXPECT_EQ(back.flags, (std::vector<bool>{true, false, true}));
}

TEST_F(NetPacketTest, UnsupportedAndUnannotatedFieldsAreLoggedAndSkipped) {
    Faulty f;
    f.before = 1;
    f.text = "lost";
    f.unannotated = {5};
    f.after = 2;
    // The skipped fields leave no gap: the two bytes of before are followed directly by those of
    // after.
    EXPECT_EQ(f.Serialize(log), (Bytes{1, 0, 2, 0}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Serialize 未处理类型  std::string"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "只处理定长数组！出错 Faulty int32_t[] unannotated"));

    capture.Clear();
    // Values set beforehand show that skipped fields are left untouched rather than cleared. They
    // use up no input either, so after reads the bytes 4, 0.
    Faulty back;
    back.text = "kept";
    back.unannotated = {8};
    back.Deserialize(Bytes{3, 0, 4, 0}, log);
    EXPECT_EQ(back.before, 3);
    EXPECT_EQ(back.after, 4);
    EXPECT_EQ(back.text, "kept");
    EXPECT_EQ(back.unannotated, std::vector<int32_t>{8});
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Deserialize 未处理类型  std::string text"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "只处理定长数组！出错 Faulty int32_t[] unannotated"));

    capture.Clear();
    // One field that can't be measured makes the whole size 0; there is no partial sum of the
    // other fields.
    EXPECT_EQ(NetPacket::NetPacketSize<Faulty>(cache, log), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "NetPacketSizeBase 未处理类型  std::string"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "NetPacketSize 只处理定长数组！出错 Faulty int32_t[] unannotated"));
    EXPECT_EQ(cache.Find(Faulty::StaticClass()), nullptr); // a failed size is not stored
}

} // namespace
