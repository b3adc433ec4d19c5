#pragma once

#include "core/Singletion.h"

namespace lumbera {

// The shared byte-buffer manager; it has nothing beyond its one instance.
class ByteBufferMgr : public Singletion<ByteBufferMgr> {};

} // namespace lumbera
