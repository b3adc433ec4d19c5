#pragma once

#include "net/CipherSettings.h"

namespace lumbera {

// The settings in the form both ciphers use: the send table, its inverse and the keystream constants.
struct CipherTables {
    explicit CipherTables(const CipherSettings& s)
        : sendByteMap(s.sendByteMap), recvByteMap(s.RecvByteMap()), multiplier(s.multiplier), addend(s.addend),
          packetKey(s.packetKey) {}

    CipherSettings::ByteMap sendByteMap;
    CipherSettings::ByteMap recvByteMap;
    uint32_t multiplier;
    uint32_t addend;
    int32_t packetKey;
};

} // namespace lumbera
