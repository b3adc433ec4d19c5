// Feeds the bundle index, manifest and sprite-list parsers arbitrary bytes: each answers with its data or an
// error line, never a crash.
#include "engine/assets/SpriteSheet.h"
#include "engine/bundle/BundleIndex.h"
#include "engine/bundle/BundleManifest.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!lumbera::BundleIndex::Parse(text, error) && error.empty()) __builtin_trap();
    error.clear();
    if (!lumbera::BundleManifestData::Parse(text, error) && error.empty()) __builtin_trap();
    error.clear();
    if (!lumbera::ParseSpriteSheet(text, error) && error.empty()) __builtin_trap();
    return 0;
}
