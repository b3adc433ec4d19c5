#pragma once

#include "engine/scene/Asset.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// The heights of a ground: a square grid of resolution x resolution samples, 0..1 of the height, rows by growing
// z and each row by growing x, spread over size (width along x, height, length along z).
struct TerrainDataValues {
    int resolution = 0;
    glm::vec3 size{0.0f};
    std::vector<float> heights;
};

// An "X.terrain.json" file, loaded: what a terrain takes its heights from.
class TerrainData : public Asset {
    LUMBERA_TYPE(TerrainData, Asset)
public:
    TerrainData(Engine& engine, std::string name, TerrainDataValues values)
        : Asset(engine, std::move(name)), values_(std::move(values)) {}

    const TerrainDataValues& Values() const { return values_; }

private:
    TerrainDataValues values_;
};

// The content of an "X.terrain.json" file: {"size": [width, length], "heightScale": 8, "heights": [[0, 0.5],
// [1, 0.25]]}: at least two rows of as many samples each, every one in 0..1. Null with error ("/heights/1: 3
// samples in a row of a 2 x 2 grid") on bad JSON or a bad shape.
std::optional<TerrainDataValues> ParseTerrainJson(std::string_view json, std::string& error);

} // namespace lumbera
