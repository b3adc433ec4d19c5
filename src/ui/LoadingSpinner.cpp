#include "ui/LoadingSpinner.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace lumbera {

void LoadingSpinner::Update() {
    Transform& transform = GetTransform();
    glm::vec3 angles = transform.LocalEulerAngles();
    // Kept within one turn so the angle never loses precision however long the wait.
    angles.z = static_cast<float>(
        std::fmod(angles.z + degreesPerSecond * static_cast<float>(GetEngine().GetTime().deltaTime), 360.0f));
    transform.SetLocalEulerAngles(angles);
}

void LoadingSpinner::Register(ComponentRegistry& registry) {
    registry.Register<LoadingSpinner>(
        Fields<LoadingSpinner>().Field<&LoadingSpinner::degreesPerSecond>("degreesPerSecond"));
}

} // namespace lumbera
