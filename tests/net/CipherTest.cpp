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

// Vectors worked out by hand from the algorithm, with settings chosen here so they stand apart from the
// default table: send map x -> (167x + 13) mod 256, multiplier 214013, addend 2531011, packet key 3A7F5C21.
// The next key after a stored word is key ^ (seed(hi) << 16 | seed(lo)), seed(s) = (s * mul + add) >> 16.
CipherSettings WorkedSettings() {
    CipherSettings s;
    for (int x = 0; x < 256; ++x) s.sendByteMap[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 167 + 13);
    s.multiplier = 214013u;
    s.addend = 2531011u;
    s.packetKey = 0x3A7F5C21;
    return s;
}

struct WorkedFrame {
    Bytes in;
    Bytes out;
};

// Sending, from a fresh sequence:
// 1. 00000000 01020304: key 0, rounds 0..9 map the info to B4 50 EC 88; check -(1+2+3+4) = F6; 4 clear bytes.
//    Next key from 88EC50B4: seed(50B4) = 07B1, seed(88EC) = BF47, ^ 3A7F5C21 = 85385B90; round 12.
// 2. 10 bytes: rounds 12.. map 10 20 30 40 50 60 to 51 B6 1B 80 E5 4A, padded with 2 zero bytes.
//    801BB651 ^ 85385B90 = 0523EDC1 -> next key 2A9354AF; 00004AE5 ^ 2A9354AF = 2A931E4A (padding dropped)
//    -> next key B1513F2E, which the zero padding helped make; round 30.
// 3. 8 bytes 70 80 90 A0: enciphered with B1513F2E, so it shows the key the padded frame left behind.
TEST(CipherVectors, SendingSequenceMatchesWorkedBytes) {
    NetBufferCoder coder(WorkedSettings());
    const std::vector<WorkedFrame> frames = {
        {{0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}, {0x01, 0xF6, 0x0C, 0x00, 0xB4, 0x50, 0xEC, 0x88, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60},
         {0x01, 0xB0, 0x0A, 0x00, 0xC1, 0xED, 0x23, 0x05, 0x4A, 0x1E}},
        {{0, 0, 0, 0, 0x70, 0x80, 0x90, 0xA0}, {0x01, 0xE0, 0x08, 0x00, 0x81, 0x2B, 0x28, 0x6F}},
    };
    for (size_t n = 0; n < frames.size(); ++n) {
        Bytes frame = frames[n].in;
        EXPECT_EQ(coder.Rolling().EncryptBuffer(frame, 0), frames[n].out.size()) << "frame " << n + 1;
        EXPECT_EQ(frame, frames[n].out) << "frame " << n + 1;
    }
    EXPECT_EQ(coder.Rolling().GetState().m_dwSendXorKey, 0x515CD216u);
    EXPECT_EQ(coder.Rolling().GetState().m_cbSendRound, 42);
}

// Receiving, from a fresh sequence (key 0, round 0), frames a peer enciphered on a running sequence:
// 1. 7 bytes A1 B2 C3: key 0; the padding byte is filled with the key's top byte (0); next key 3AC934C6, round 9.
// 2. 9 bytes 11 22 33 44 55: word 1DD23BC5 ^ 3AC934C6 -> next key 5BF79F74; the last word's 3 padding bytes
//    are that key's top bytes (9F F7 5B), so it reads 5BF79F47 -> next key 16075469; round 24.
// 3. 8 bytes 66 77 88 99: deciphered with 16075469, so it shows the padding and next-key rules of frame 2.
TEST(CipherVectors, ReceivingSequenceMatchesWorkedBytes) {
    NetBufferCoder coder(WorkedSettings());
    Log log;
    LogCapture capture(log);
    const std::vector<WorkedFrame> frames = {
        {{0x01, 0xEA, 0x07, 0x00, 0x14, 0x20, 0x2C}, {0x01, 0xEA, 0x07, 0x00, 0xA1, 0xB2, 0xC3}},
        {{0x01, 0x01, 0x09, 0x00, 0xC5, 0x3B, 0xD2, 0x1D, 0x47},
         {0x01, 0x01, 0x09, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {{0x01, 0x02, 0x08, 0x00, 0x56, 0x1F, 0x50, 0x75}, {0x01, 0x02, 0x08, 0x00, 0x66, 0x77, 0x88, 0x99}},
    };
    for (size_t n = 0; n < frames.size(); ++n) {
        Bytes frame = frames[n].in;
        const auto size = static_cast<uint16_t>(frame.size());
        EXPECT_EQ(coder.Rolling().CrevasseBuffer(frame, size, log), size) << "frame " << n + 1;
        EXPECT_EQ(frame, frames[n].out) << "frame " << n + 1;
    }
    EXPECT_EQ(coder.Rolling().GetState().m_dwRecvXorKey, 0x45413A5Au);
    EXPECT_EQ(coder.Rolling().GetState().m_cbRecvRound, 36);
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
