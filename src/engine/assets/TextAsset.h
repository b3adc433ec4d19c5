#pragma once

#include "engine/scene/Asset.h"

#include <string>
#include <string_view>

namespace lumbera {

// The bytes of a text or binary file, as they were stored.
class TextAsset : public Asset {
    LUMBERA_TYPE(TextAsset, Asset)
public:
    TextAsset(Engine& engine, std::string name, std::string bytes)
        : Asset(engine, std::move(name)), bytes_(std::move(bytes)) {}

    // The bytes read as UTF-8 text: a leading byte-order mark is left out.
    std::string_view Text() const;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace lumbera
