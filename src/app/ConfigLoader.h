#pragma once

#include "core/AppConfig.h"

#include <optional>
#include <string>

namespace lumbera {

// Reads config.json. A missing file gives the defaults; a file that is not valid gives an error text.
struct ConfigLoader {
    static std::optional<AppConfig> Load(const std::string& path, std::string& error);
    static std::optional<AppConfig> Parse(const std::string& text, const std::string& path, std::string& error);
};

} // namespace lumbera
