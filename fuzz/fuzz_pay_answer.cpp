// Scans arbitrary bytes as a pay server's answer, both ways: any answer gives fields and log lines, never a
// crash.
#include "engine/core/Log.h"
#include "platform/PayAnswerScanner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    lumbera::Log log;
    lumbera::PayAnswerScanner::ScanWx(answer, log);
    lumbera::PayAnswerScanner::ScanAliOrderId(answer, log);
    return 0;
}
