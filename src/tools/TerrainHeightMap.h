#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

class IImageCodec;

// The content of an "X.terrain.json" file as the bundle keeps it. A file that names a greyscale PNG height map,
// {"heightMap": "Seabed.png", "size": [width, length], "heightScale": h}, becomes the JSON grid form: the
// image must be square (at least 2 x 2); its bottom row is the first row (z = 0) and its left column x = 0; a
// sample is its value over the largest one of its bit depth (255 or 65535). The map's path is relative to the
// terrain file's folder and may not leave it. A grid file is checked and kept as it is. Throws PackError naming
// the file and the JSON path.
std::string PackTerrainFile(const std::filesystem::path& file, std::string bytes, const IImageCodec& codec);
// The height map a terrain file names, when it reads as one that does: that image is the terrain's, not a texture.
std::optional<std::filesystem::path> TerrainHeightMapFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace lumbera
