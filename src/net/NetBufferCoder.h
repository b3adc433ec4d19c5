#pragma once

#include "net/C_6602.h"
#include "net/C_6603.h"
#include "net/CipherTables.h"

#include <cstdint>
#include <span>

namespace lumbera {

class Engine;

// The buffer ciphers with their tables and the rolling cipher's running state: one per engine.
class NetBufferCoder {
public:
    NetBufferCoder() : NetBufferCoder(CipherSettings{}) {}
    // Throws std::invalid_argument when the settings' send table is not a permutation.
    explicit NetBufferCoder(const CipherSettings& settings) : tables_(settings), c6602_(tables_), c6603_(tables_) {}
    NetBufferCoder(const NetBufferCoder&) = delete;
    NetBufferCoder& operator=(const NetBufferCoder&) = delete;

    // The engine's coder, made with the default settings on first use.
    static NetBufferCoder& Of(Engine& engine);

    // Bytes 4 to 11 as a big-endian signed number; missing bytes read as zero.
    static int64_t GetTimeStamp(std::span<const uint8_t> buffer);

    const CipherSettings::ByteMap& g_SendByteMap() const { return tables_.sendByteMap; }
    const CipherSettings::ByteMap& g_RecvByteMap() const { return tables_.recvByteMap; }
    C_6602& Rolling() { return c6602_; }
    const C_6603& Mapper() const { return c6603_; }

private:
    CipherTables tables_;
    C_6602 c6602_;
    C_6603 c6603_;
};

} // namespace lumbera
