#include "net/C_6602.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lumbera {

namespace {

constexpr uint8_t kVersion = 1;
constexpr size_t kMaxFrame = 65535;
constexpr uint8_t kRoundStep = 3;

uint32_t LoadWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreWord(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The keystream constants held in locals for the word loops.
struct Keystream {
    explicit Keystream(const CipherTables& t)
        : multiplier(t.multiplier), addend(t.addend), packetKey(static_cast<uint32_t>(t.packetKey)) {}
    uint16_t Seed(uint16_t s) const { return static_cast<uint16_t>((uint32_t(s) * multiplier + addend) >> 16); }
    // The key that follows an enciphered word: its halves seeded, then mixed with the packet key.
    uint32_t Next(uint32_t enciphered) const {
        const auto lo = static_cast<uint16_t>(enciphered);
        const auto hi = static_cast<uint16_t>(enciphered >> 16);
        return packetKey ^ ((uint32_t(Seed(hi)) << 16) | Seed(lo));
    }
    uint32_t multiplier;
    uint32_t addend;
    uint32_t packetKey;
};

// Padding that brings the enciphered part (from offset 4) to whole words.
size_t PaddingFor(size_t length) { return (4 - ((length - C_6602::CMD_INFO_SIZE) % 4)) % 4; }

} // namespace

void C_6602::SetHeadCmdInfo(std::span<uint8_t> data, uint8_t cbVersion, uint8_t cbCheckCode, uint16_t wPacketSize) {
    data[0] = cbVersion;
    data[1] = cbCheckCode;
    data[2] = static_cast<uint8_t>(wPacketSize);
    data[3] = static_cast<uint8_t>(wPacketSize >> 8);
}

uint8_t C_6602::MapSendByte(uint8_t cbData) {
    const uint8_t out = tables_.sendByteMap[static_cast<uint8_t>(cbData + state_.m_cbSendRound)];
    state_.m_cbSendRound = static_cast<uint8_t>(state_.m_cbSendRound + kRoundStep);
    return out;
}

uint8_t C_6602::MapRecvByte(uint8_t cbData) {
    const uint8_t out = static_cast<uint8_t>(tables_.recvByteMap[cbData] - state_.m_cbRecvRound);
    state_.m_cbRecvRound = static_cast<uint8_t>(state_.m_cbRecvRound + kRoundStep);
    return out;
}

uint16_t C_6602::SeedRandMap(uint16_t wSeed) const { return Keystream(tables_).Seed(wSeed); }

uint16_t C_6602::EncryptBuffer(std::vector<uint8_t>& buffer, uint16_t /*wCommandSize*/) {
    const size_t length = buffer.size();
    const bool first = state_.m_dwSendPacketCount == 0;
    const size_t sent = length + (first ? CMD_COMMAND_SIZE : 0);
    if (length < static_cast<size_t>(CMD_INFO_SIZE))
        throw std::length_error("Failed to encipher a frame of " + std::to_string(length) +
                                " bytes: shorter than the 4-byte frame head");
    if (sent > kMaxFrame)
        throw std::length_error("Failed to encipher a frame of " + std::to_string(length) +
                                " bytes: " + std::to_string(sent) + " bytes exceed the 65535 a frame size holds");

    const size_t padding = PaddingFor(length);
    // Checks are done: the frame is worked on in place.
    std::vector<uint8_t>& work = buffer;
    work.resize(length + padding, 0);

    // The round lives in a local while the loop runs: stores through byte pointers may alias the member.
    uint8_t sum = 0;
    uint8_t round = state_.m_cbSendRound;
    const CipherSettings::ByteMap& sendMap = tables_.sendByteMap;
    for (size_t i = CMD_INFO_SIZE; i < length; ++i) {
        sum = static_cast<uint8_t>(sum + work[i]);
        work[i] = sendMap[static_cast<uint8_t>(work[i] + round)];
        round = static_cast<uint8_t>(round + kRoundStep);
    }
    state_.m_cbSendRound = round;

    if (first) {
        state_.m_dwSendXorKey = 0;
        state_.m_dwRecvXorKey = 0;
    }
    const Keystream stream(tables_);
    uint32_t key = state_.m_dwSendXorKey;
    for (size_t off = CMD_INFO_SIZE; off + 4 <= work.size(); off += 4) {
        const uint32_t word = LoadWord(&work[off]) ^ key;
        StoreWord(&work[off], word);
        key = stream.Next(word);
    }

    if (first) {
        // The 4 clear bytes go after the command info; a frame without a body gets them at its end.
        const size_t at = std::min(work.size(), static_cast<size_t>(CMD_HEAD_SIZE));
        work.insert(work.begin() + static_cast<std::ptrdiff_t>(at), CMD_COMMAND_SIZE, uint8_t{0});
    }
    work.resize(sent);
    SetHeadCmdInfo(work, kVersion, static_cast<uint8_t>(-sum), static_cast<uint16_t>(sent));

    ++state_.m_dwSendPacketCount;
    state_.m_dwSendXorKey = key;
    return static_cast<uint16_t>(sent);
}

uint16_t C_6602::CrevasseBuffer(std::vector<uint8_t>& buffer, uint16_t wDataSize, Log& log) {
    const size_t length = wDataSize;
    if (length < static_cast<size_t>(CMD_INFO_SIZE) || length > buffer.size())
        throw std::length_error("Failed to decipher a frame of " + std::to_string(length) + " bytes in a buffer of " +
                                std::to_string(buffer.size()) + ": a frame holds 4 bytes or more, within the buffer");

    const size_t padding = PaddingFor(length);
    // A buffer holding just the frame is worked on in place; bytes after the frame are left alone.
    std::vector<uint8_t> copy;
    const bool inPlace = buffer.size() == length;
    if (!inPlace) copy.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
    std::vector<uint8_t>& work = inPlace ? buffer : copy;
    work.resize(length + padding, 0);

    const Keystream stream(tables_);
    uint32_t key = state_.m_dwRecvXorKey;
    for (size_t off = CMD_INFO_SIZE; off + 4 <= work.size(); off += 4) {
        if (padding > 0 && off + 4 == work.size()) {
            // The sender enciphered zero padding with its key: those bytes were the key's top bytes.
            for (size_t t = 0; t < padding; ++t)
                work[length + t] = static_cast<uint8_t>(key >> (8 * (4 - padding + t)));
        }
        const uint32_t word = LoadWord(&work[off]);
        StoreWord(&work[off], word ^ key);
        key = stream.Next(word);
    }
    state_.m_dwRecvXorKey = key;

    uint8_t check = work[1];
    uint8_t round = state_.m_cbRecvRound;
    const CipherSettings::ByteMap& recvMap = tables_.recvByteMap;
    for (size_t i = CMD_INFO_SIZE; i < length; ++i) {
        work[i] = static_cast<uint8_t>(recvMap[work[i]] - round);
        round = static_cast<uint8_t>(round + kRoundStep);
        check = static_cast<uint8_t>(check + work[i]);
    }
    state_.m_cbRecvRound = round;
    if (check != 0) log.Error("校验码错误!");

    work.resize(length);
    if (!inPlace) std::copy(work.begin(), work.end(), buffer.begin());
    return wDataSize;
}

} // namespace lumbera
