/*
 * Makes ByteBuffer objects, either default-constructed or built from the given bytes.
 */
#include "net/ByteBuffer.h"
#include "util/GameUtils.h"

namespace lumbera {

ByteBuffer GameUtils::NewByteBuffer() { return ByteBuffer(); }

ByteBuffer GameUtils::NewByteBuffer(const std::vector<uint8_t>& bytes) { return ByteBuffer(bytes); }

} // namespace lumbera
