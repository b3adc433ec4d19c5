#pragma once

#include "net/CipherTables.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumbera {

class Log;

// The rolling cipher over a frame: 8-byte head (version, check code, size, command info), body. Its state
// runs on from frame to frame: one enciphering and one deciphering sequence.
class C_6602 {
public:
    static constexpr int CMD_INFO_SIZE = 4;
    static constexpr int CMD_COMMAND_SIZE = 4;
    static constexpr int CMD_HEAD_SIZE = 8;

    struct State {
        uint8_t m_cbSendRound = 0;
        uint8_t m_cbRecvRound = 0;
        uint32_t m_dwSendXorKey = 0;
        uint32_t m_dwSendPacketCount = 0;
        uint32_t m_dwRecvXorKey = 0;
    };

    explicit C_6602(const CipherTables& tables) : tables_(tables) {}

    // Enciphers bytes 4.. of the frame in place and writes the head; returns the frame size. The first frame
    // of the sequence resets both keys and gains 4 clear zero bytes at offset 8. Throws std::length_error
    // (frame and state unchanged) for a frame shorter than 4 bytes or one that would exceed 65535 bytes.
    uint16_t EncryptBuffer(std::vector<uint8_t>& buffer, uint16_t wCommandSize);
    // Deciphers the first wDataSize bytes in place; a wrong check code is logged as "校验码错误!". Throws
    // std::length_error (buffer and state unchanged) when wDataSize is below 4 or beyond the buffer.
    uint16_t CrevasseBuffer(std::vector<uint8_t>& buffer, uint16_t wDataSize, Log& log);

    static void SetHeadCmdInfo(std::span<uint8_t> data, uint8_t cbVersion, uint8_t cbCheckCode, uint16_t wPacketSize);
    uint8_t MapSendByte(uint8_t cbData);
    uint8_t MapRecvByte(uint8_t cbData);
    uint16_t SeedRandMap(uint16_t wSeed) const;

    State& GetState() { return state_; }
    const State& GetState() const { return state_; }

private:
    const CipherTables& tables_;
    State state_;
};

} // namespace lumbera
