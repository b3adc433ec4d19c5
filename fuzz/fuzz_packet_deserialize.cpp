// Reads each header record from arbitrary bytes and writes it back: a record always comes back at its fixed
// size, and reading its own bytes again gives the same bytes.
#include "engine/core/Log.h"
#include "net/TCP_Head.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

template <class T>
void RoundTrip(std::span<const uint8_t> bytes, lumbera::Log& log, lumbera::NetPacketSizeCache& cache) {
    const T record = lumbera::NetPacket::Deserialize<T>(bytes, log);
    const std::vector<uint8_t> out = record.Serialize(log);
    if (out.size() != static_cast<size_t>(lumbera::NetPacket::NetPacketSize<T>(cache, log))) std::abort();
    const std::vector<uint8_t> again = lumbera::NetPacket::Deserialize<T>(out, log).Serialize(log);
    if (again != out) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::Log log;
    lumbera::NetPacketSizeCache cache;
    const std::span<const uint8_t> bytes(data, size);
    RoundTrip<lumbera::NetMessageHead>(bytes, log, cache);
    RoundTrip<lumbera::TCP_Info>(bytes, log, cache);
    RoundTrip<lumbera::TCP_Command>(bytes, log, cache);
    RoundTrip<lumbera::TCP_Head>(bytes, log, cache);
    return 0;
}
