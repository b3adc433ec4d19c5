#pragma once

#include <string>
#include <string_view>

namespace lumbera {

class Engine;

// Unpacks a zip archive held in memory under a directory, entry by entry in archive order (see
// GameUtils::UnzipOneFile for what is refused and what is raised).
void UnpackZip(Engine& engine, std::string_view archive, const std::string& outputDir);

} // namespace lumbera
