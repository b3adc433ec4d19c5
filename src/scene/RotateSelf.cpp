/*
 * Spins an object by an Euler step scaled with frame time, through the transform reference that
 * Start takes and Update reads.
 */
#include "scene/RotateSelf.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace lumbera {

void RotateSelf::Start() { m_trans = &GetSceneObject().GetTransform(); }

void RotateSelf::Update() {
    Transform* t = m_trans.Get();
    if (!t) return;
    // Scaling by deltaTime keeps the spin independent of frame rate: axis (0,1,0), Speed 90 and a
    // frame of 0.5 s turn 45 degrees.
    const glm::quat turn = Transform::EulerToQuat(RotateAxis * Speed * float(GetEngine().GetTime().deltaTime));
    // Multiplication order selects the axes: the turn goes on the right of the local rotation for
    // the object's own axes, on the left of the world rotation for the world's.
    if (RelativeTo == RotateSpace::Self)
        t->SetLocalRotation(t->LocalRotation() * turn);
    else
        t->SetRotation(turn * t->Rotation());
}

void RotateSelf::Register(ComponentRegistry& registry) {
    using R = RotateSelf;
    registry.Register<R>(Fields<R>()
                             .Field<&R::RotateAxis>("RotateAxis")
                             .Field<&R::Speed>("Speed")
                             .Field<&R::RelativeTo>("RelativeTo")
                             .Reference<&R::m_trans>("m_trans"));
}

} // namespace lumbera
