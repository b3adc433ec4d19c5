/*
 * Scrolls three child segments along z in a loop. Start looks the children up by name and lays
 * them out, and Update moves the stored references and wraps them.
 */
#include "scene/SceneBgMove.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <string>

namespace lumbera {

void SceneBgMove::Start() {
    // Clearing first keeps the list at three entries, even if it was already filled.
    bulidObj.clear();
    for (int i = 0; i < 3; ++i) {
        Transform* segment = GetSceneObject().GetTransform().Find("obj_" + std::to_string(i + 1));
        bulidObj.emplace_back(segment);
        if (segment) segment->SetLocalPosition({0.0f, 0.0f, mapSize - mapSize * float(i)});
    }
}

void SceneBgMove::Update() {
    const auto step = speed * float(GetEngine().GetTime().deltaTime);
    for (const Ref<Transform>& ref : bulidObj) {
        Transform* segment = ref.Get();
        if (!segment) continue; // a missing child leaves a gap in the conveyor, nothing more
        const float z = segment->LocalPosition().z - step;
        // With mapSize 2400, a segment at exactly -3600 stays and one below it jumps to 3600,
        // three lengths on. Local x and y are forced to 0 on each step, so an offset set elsewhere
        // is lost.
        segment->SetLocalPosition({0.0f, 0.0f, z < -0.5f * mapSize - mapSize ? mapSize + 0.5f * mapSize : z});
    }
}

void SceneBgMove::Register(ComponentRegistry& registry) {
    using S = SceneBgMove;
    registry.Register<S>(
        Fields<S>().Field<&S::speed>("speed").Field<&S::mapSize>("mapSize").ReferenceList<&S::bulidObj>("bulidObj"));
}

} // namespace lumbera
