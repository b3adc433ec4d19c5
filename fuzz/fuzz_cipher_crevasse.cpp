// Deciphers arbitrary bytes as a received frame: the first two bytes pick the frame size and the receive key,
// the rest is the frame. A size outside the buffer is refused with an error, never read past.
#include "engine/core/Log.h"
#include "net/NetBufferCoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    lumbera::Log log;
    lumbera::NetBufferCoder coder;
    coder.Rolling().GetState().m_dwRecvXorKey = data[0] * 0x01010101u;
    coder.Rolling().GetState().m_cbRecvRound = data[1];
    std::vector<uint8_t> frame(data + 2, data + size);
    const size_t wanted = frame.size() > 65535 ? 65535 : frame.size();
    const auto frameSize = static_cast<uint16_t>(wanted - (frame.empty() ? 0 : data[0] % (wanted + 1)));
    const size_t before = frame.size();
    try {
        if (coder.Rolling().CrevasseBuffer(frame, frameSize, log) != frameSize) std::abort();
    } catch (const std::length_error&) {
        if (frameSize >= 4) std::abort(); // only frames shorter than the head are refused here
    }
    if (frame.size() != before) std::abort();
    return 0;
}
