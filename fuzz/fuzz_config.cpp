// Feeds config.json parsing arbitrary bytes: it must answer with settings or an error line, never crash.
#include "app/ConfigLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto config = lumbera::ConfigLoader::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!config && error.empty()) __builtin_trap(); // a refusal always says why
    return 0;
}
