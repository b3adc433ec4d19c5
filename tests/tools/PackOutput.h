#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace lumbera::test {

// The lines of a pack run's diagnostics that are neither progress ("[...]") nor warnings: its errors.
inline std::vector<std::string> PackErrorLines(const std::string& diagnostics) {
    std::vector<std::string> lines;
    std::istringstream in(diagnostics);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("[") && line.find("warning") == std::string::npos) lines.push_back(line);
    return lines;
}

} // namespace lumbera::test
