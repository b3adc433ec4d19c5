/*
 * Parses a terrain file into a square grid of heights and its size in space. The number of rows
 * fixes the resolution, and each row must then have that many samples, so heights ends up with
 * exactly resolution squared entries.
 */
#include "engine/assets/TerrainData.h"

#include "engine/core/JsonReader.h"

#include <cmath>

namespace lumbera {

namespace {
float TerrainPositiveNumber(const JsonAt& at) {
    const double v = at.Number();
    // Infinity is above 0, so it needs the separate finite test.
    if (!std::isfinite(v) || v <= 0) at.Fail("expected a number above 0, not " + std::to_string(v));
    return float(v);
}
} // namespace

std::optional<TerrainDataValues> ParseTerrainJson(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        TerrainDataValues t;
        JsonAt size = root["size"];
        size.ExpectArray();
        if (size.Size() != 2) size.Fail("expected [width, length]");
        // The file's two sizes go to x and z with the height scale between them: [100, 50] and 8
        // give (100, 8, 50).
        t.size = {TerrainPositiveNumber(size[0]), TerrainPositiveNumber(root["heightScale"]),
                  TerrainPositiveNumber(size[1])};
        JsonAt rows = root["heights"];
        rows.ExpectArray();
        const size_t n = rows.Size();
        if (n < 2) rows.Fail(std::to_string(n) + " rows; a grid needs at least 2 x 2 samples");
        t.resolution = int(n);
        t.heights.reserve(n * n);
        for (size_t z = 0; z < n; ++z) {
            JsonAt row = rows[z];
            row.ExpectArray();
            if (row.Size() != n)
                row.Fail(std::to_string(row.Size()) + " samples in a row of a " + std::to_string(n) + " x " +
                         std::to_string(n) + " grid");
            for (size_t x = 0; x < n; ++x) {
                const double h = row[x].Number();
                // Negated so that NaN, which fails both comparisons, is refused too.
                if (!(h >= 0 && h <= 1)) row[x].Fail("height " + std::to_string(h) + " is outside 0..1");
                // Sample (x, z) lands at index z * n + x.
                t.heights.push_back(float(h));
            }
        }
        return t;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
