#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "net/Define.h"
#include "net/NetBufferCoder.h"
#include "net/TCP_Info.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

using namespace lumbera;

namespace {

using Bytes = std::vector<uint8_t>;

class Cipher : public ::testing::Test {
protected:
    // Takes the process's first frame so the next one is an ordinary frame.
    void PassFirstFrame(NetBufferCoder& c) {
        Bytes first(8, 0);
        c.Rolling().EncryptBuffer(first, 0);
    }
    // Lets `receiver` decipher what `sender` enciphers next.
    static void Sync(NetBufferCoder& receiver, NetBufferCoder& sender) {
        C_6602::State& r = receiver.Rolling().GetState();
        const C_6602::State& s = sender.Rolling().GetState();
        r.m_dwRecvXorKey = s.m_dwSendXorKey;
        r.m_cbRecvRound = s.m_cbSendRound;
    }

    Log log;
    LogCapture capture{log};
    NetBufferCoder coder;
};

TEST_F(Cipher, TablesAreInversePermutations) {
    for (int x = 0; x < 256; ++x) EXPECT_EQ(coder.g_RecvByteMap()[coder.g_SendByteMap()[x]], x);
    CipherSettings bad;
    bad.sendByteMap[0] = bad.sendByteMap[1];
    EXPECT_THROW(NetBufferCoder{bad}, std::invalid_argument);
}

TEST_F(Cipher, FirstFrameResetsKeysAndGainsFourClearBytes) {
    C_6602::State& st = coder.Rolling().GetState();
    st.m_dwSendXorKey = 0x12345678;
    st.m_dwRecvXorKey = 0x9ABCDEF0;
    const Bytes plain = {0xEE, 0xEE, 0xEE, 0xEE, 10, 20, 30, 40};
    Bytes frame = plain;
    EXPECT_EQ(coder.Rolling().EncryptBuffer(frame, 0), 12);
    ASSERT_EQ(frame.size(), 12u);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(static_cast<uint8_t>(frame[1] + 10 + 20 + 30 + 40), 0);
    EXPECT_EQ(frame[2], 0x0C);
    EXPECT_EQ(frame[3], 0x00);
    // The first key is 0, so the command info is only substituted, the offset growing by 3 per byte.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame[4 + i], coder.g_SendByteMap()[uint8_t(plain[4 + i] + 3 * i)]);
    EXPECT_EQ(Bytes(frame.begin() + 8, frame.end()), Bytes(4, 0));
    EXPECT_EQ(st.m_dwRecvXorKey, 0u);
    EXPECT_EQ(st.m_dwSendPacketCount, 1u);

    // Only the first frame gains the bytes.
    Bytes later(10, 7);
    EXPECT_EQ(coder.Rolling().EncryptBuffer(later, 0), 10);
    EXPECT_EQ(later.size(), 10u);
    EXPECT_EQ(later[2], 0x0A);
    EXPECT_EQ(later[3], 0x00);
}

TEST_F(Cipher, FirstFrameWithoutBodyGetsTheClearBytesAtItsEnd) {
    Bytes frame = {0, 0, 0, 0};
    EXPECT_EQ(coder.Rolling().EncryptBuffer(frame, 0), 8);
    EXPECT_EQ(frame, (Bytes{1, 0, 8, 0, 0, 0, 0, 0}));
}

TEST_F(Cipher, RoundTripOverRandomLengths) {
    NetBufferCoder receiver;
    PassFirstFrame(coder);
    Sync(receiver, coder);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> length(4, 4096);
    std::uniform_int_distribution<int> byte(0, 255);
    // The sequences run on: after one sync, every following frame deciphers without resetting anything.
    for (int n = 0; n < 300; ++n) {
        Bytes plain(static_cast<size_t>(n < 8 ? 4 + n : length(rng)));
        for (uint8_t& b : plain) b = static_cast<uint8_t>(byte(rng));
        Bytes frame = plain;
        const uint16_t size = coder.Rolling().EncryptBuffer(frame, 0);
        ASSERT_EQ(size, plain.size());
        ASSERT_EQ(frame.size(), plain.size());
        EXPECT_EQ(frame[2] | (frame[3] << 8), size);
        ASSERT_EQ(receiver.Rolling().CrevasseBuffer(frame, size, log), size);
        ASSERT_EQ(Bytes(frame.begin() + 4, frame.end()), Bytes(plain.begin() + 4, plain.end())) << "length " << size;
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
}

TEST_F(Cipher, CorruptedFrameIsReportedAndStillReturned) {
    NetBufferCoder receiver;
    PassFirstFrame(coder);
    Sync(receiver, coder);
    Bytes frame = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    coder.Rolling().EncryptBuffer(frame, 0);
    frame[1] ^= 0x01;
    EXPECT_EQ(receiver.Rolling().CrevasseBuffer(frame, 10, log), 10);
    EXPECT_EQ(frame.size(), 10u);
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.end()), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "校验码错误!"));
}

TEST_F(Cipher, FramesOutsideTheFormatAreRefusedUntouched) {
    Bytes tiny = {1, 2, 3};
    EXPECT_THROW(coder.Rolling().EncryptBuffer(tiny, 0), std::length_error);
    Bytes firstTooLong(65532, 0); // the 4 clear bytes would make it 65536
    EXPECT_THROW(coder.Rolling().EncryptBuffer(firstTooLong, 0), std::length_error);
    EXPECT_EQ(coder.Rolling().GetState().m_dwSendPacketCount, 0u);
    EXPECT_EQ(firstTooLong, Bytes(65532, 0));

    PassFirstFrame(coder);
    const C_6602::State before = coder.Rolling().GetState();
    Bytes tooLong(65536, 9);
    try {
        coder.Rolling().EncryptBuffer(tooLong, 0);
        FAIL() << "no error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(),
                     "Failed to encipher a frame of 65536 bytes: 65536 bytes exceed the 65535 a frame size holds");
    }
    EXPECT_EQ(tooLong, Bytes(65536, 9));
    EXPECT_EQ(coder.Rolling().GetState().m_cbSendRound, before.m_cbSendRound);
    Bytes largest(65535, 9);
    EXPECT_EQ(coder.Rolling().EncryptBuffer(largest, 0), 65535);

    Bytes received(6, 0);
    EXPECT_THROW(coder.Rolling().CrevasseBuffer(received, 7, log), std::length_error);
    EXPECT_THROW(coder.Rolling().CrevasseBuffer(received, 3, log), std::length_error);
    EXPECT_EQ(received, Bytes(6, 0));
}

TEST_F(Cipher, ByteStepsAndKeystream) {
    for (int i = 0; i < 86; ++i) coder.Rolling().MapSendByte(0);
    EXPECT_EQ(coder.Rolling().GetState().m_cbSendRound, 2); // 258 mod 256
    const uint8_t c = coder.Rolling().MapSendByte(0x41);
    EXPECT_EQ(coder.Rolling().MapRecvByte(c), 0x43); // the receive round is still 0, so the send round's 2 shows
    CipherSettings s;
    EXPECT_EQ(coder.Rolling().SeedRandMap(1), uint16_t((s.multiplier + s.addend) >> 16));
    EXPECT_EQ(coder.Rolling().SeedRandMap(0xFFFF), uint16_t((0xFFFFu * s.multiplier + s.addend) >> 16));
}

TEST_F(Cipher, ByteMapCipherKeepsItsCheckCodeInTheHead) {
    const Bytes plain = {0, 1, 2, 250, 255};
    Bytes data = plain;
    TCP_Info head;
    head.cbDataKind = Define::DK_COMPRESS;
    EXPECT_TRUE(coder.Mapper().MapperBuffer(data, 0, head));
    EXPECT_EQ(head.cbDataKind, Define::DK_COMPRESS | Define::DK_MAPPED);
    EXPECT_NE(data, plain);
    EXPECT_TRUE(coder.Mapper().UnmapperBuffer(data, head));
    EXPECT_EQ(data, plain);

    Bytes wrong = data;
    coder.Mapper().MapperBuffer(wrong, 0, head);
    head.cbCheckCode ^= 1;
    EXPECT_FALSE(coder.Mapper().UnmapperBuffer(wrong, head));

    TCP_Info unmapped;
    Bytes untouched = plain;
    EXPECT_TRUE(coder.Mapper().UnmapperBuffer(untouched, unmapped));
    EXPECT_EQ(untouched, plain);

    Bytes tail = plain;
    coder.Mapper().MapperBuffer(tail, 3, head);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 3), Bytes(plain.begin(), plain.begin() + 3));
}

TEST_F(Cipher, TimeStampIsBigEndianAtOffsetFour) {
    EXPECT_EQ(NetBufferCoder::GetTimeStamp(Bytes{9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 1, 0, 9}), 256);
    EXPECT_EQ(NetBufferCoder::GetTimeStamp(Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), -1);
    EXPECT_EQ(NetBufferCoder::GetTimeStamp(Bytes{0, 0, 0, 0, 1}), int64_t(1) << 56); // short: zeros
}

TEST(CipherEngine, OneCoderPerEngine) {
    Engine a;
    Engine b;
    NetBufferCoder::Of(a).Rolling().MapSendByte(0);
    EXPECT_EQ(&NetBufferCoder::Of(a), &NetBufferCoder::Of(a));
    EXPECT_EQ(NetBufferCoder::Of(a).Rolling().GetState().m_cbSendRound, 3);
    EXPECT_EQ(NetBufferCoder::Of(b).Rolling().GetState().m_cbSendRound, 0);
}

} // namespace
