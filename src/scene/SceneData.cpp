/*
 * Answers ground height queries through the referenced terrain and registers that reference by
 * name.
 */
#include "scene/SceneData.h"

#include "engine/render/Terrain.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace lumbera {

float SceneData::GetHeight(float x, float z) const {
    // The type must be qualified, because inside the class the member Terrain hides the class
    // name.
    const lumbera::Terrain* terrain = Terrain.Get();
    return terrain ? terrain->SampleHeight({x, 0.0f, z}) : 0.0f;
}

void SceneData::Register(ComponentRegistry& registry) {
    registry.Register<SceneData>(Fields<SceneData>().Reference<&SceneData::Terrain>("Terrain"));
}

} // namespace lumbera
