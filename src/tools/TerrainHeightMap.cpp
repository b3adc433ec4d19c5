/*
 * Turns a terrain file that names a greyscale height map into the JSON grid form, and checks both
 * forms with the same parser. PackTerrainFile swaps in the generated grid when a map is named,
 * then validates whichever text it holds and reports problems as PackError. TerrainHeightMapFile
 * resolves the same path without reading the image.
 */
#include "tools/TerrainHeightMap.h"

#include "engine/assets/TerrainData.h"
#include "engine/core/JsonReader.h"
#include "platform_if/ImageCodec.h"
#include "tools/PackError.h"

#include <span>

namespace lumbera {

namespace {

// The height map's path beside the terrain file; a path that is absolute or climbs out of the folder fails.
std::filesystem::path HeightMapPath(const std::filesystem::path& file, const JsonAt& at) {
    // Normalising leaves ".." parts only at the front, so testing the first part is enough:
    // a/../Seabed.png becomes Seabed.png, while a/../../Seabed.png becomes ../Seabed.png and
    // fails.
    const std::filesystem::path relative = std::filesystem::path(at.String()).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..")
        at.Fail("'" + at.String() + "' is not a path inside the terrain's folder");
    return file.parent_path() / relative;
}

// The grid document of a height-map terrain: the size and scale as given, the heights from the image.
nlohmann::json GridFromHeightMap(const std::filesystem::path& file, const JsonAt& root, const IImageCodec& codec) {
    const JsonAt map = root["heightMap"];
    if (root.Has("heights")) root["heights"].Fail("a terrain takes its heights from heightMap or heights, not both");
    const std::filesystem::path path = HeightMapPath(file, map);
    std::string whyNot;
    const auto bytes = ReadWholeFile(path, &whyNot);
    if (!bytes) map.Fail("cannot read " + Quoted(path) + ": " + whyNot);
    const GreyDecodeResult decoded =
        codec.DecodeGreyPng(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!decoded.Ok()) map.Fail(Quoted(path) + ": " + decoded.error);
    const GreyImage& image = decoded.image;
    if (image.width != image.height || image.width < 2)
        map.Fail(Quoted(path) + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 "; a height map is square, at least 2 x 2");
    // A copy, so fields other than heightMap, such as size and heightScale, carry over as given.
    nlohmann::json grid = root.Value();
    grid.erase("heightMap");
    nlohmann::json rows = nlohmann::json::array();
    const size_t n = size_t(image.width);
    for (size_t z = 0; z < n; ++z) {
        nlohmann::json row = nlohmann::json::array();
        // With n = 3, z = 0 reads image row 2 and z = 2 reads row 0.
        const size_t imageRow = n - 1 - z; // images run from the top
        // Scales by the image's largest value: sample 51 with maxValue 255 gives 0.2.
        for (size_t x = 0; x < n; ++x) row.push_back(double(image.samples[imageRow * n + x]) / image.maxValue);
        rows.push_back(std::move(row));
    }
    grid["heights"] = std::move(rows);
    return grid;
}

} // namespace

std::string PackTerrainFile(const std::filesystem::path& file, std::string bytes, const IImageCodec& codec) {
    std::string error;
    try {
        const nlohmann::json doc = ParseJson(bytes);
        const JsonAt root(doc, "");
        if (doc.is_object() && root.Has("heightMap")) bytes = GridFromHeightMap(file, root, codec).dump();
    } catch (const JsonError& e) {
        error = e.what();
    }
    // A generated grid passes the same check as a handwritten one; a message from the catch above
    // skips the parse and goes to the throw.
    if (error.empty() && ParseTerrainJson(bytes, error)) return bytes;
    throw PackError("Terrain " + Quoted(file) + ": " + error);
}

// Gives nothing for a document that is not an object, names no heightMap or raises JsonError. The
// joined path is normalised because the terrain's own folder may hold dot parts:
// Maps/./Sea.terrain.json naming Seabed.png gives Maps/Seabed.png.
std::optional<std::filesystem::path> TerrainHeightMapFile(const std::filesystem::path& file, std::string_view bytes) {
    try {
        const nlohmann::json doc = ParseJson(bytes);
        const JsonAt root(doc, "");
        if (doc.is_object() && root.Has("heightMap")) return HeightMapPath(file, root["heightMap"]).lexically_normal();
    } catch (const JsonError&) {
        // Refused with its reason when the terrain itself is packed.
    }
    return std::nullopt;
}

} // namespace lumbera
