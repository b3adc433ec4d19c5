/*
 * Lays a textured bolt between two world points and steps its texture through a strip of frames.
 * Update first copies the followed transforms into m_fromPoint and m_toPoint, lays the bolt out
 * again if an end moved or m_posDirty was set, and then advances the frame clock. The layout
 * writes the material's texture scale and the frame step writes its offset. Both use m_subV, which
 * Awake computes, so Awake has to run before them.
 */
#include "scene/LightningAnim.h"

#include "engine/assets/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace lumbera {

namespace {
// The engine's vector inequality: points closer than this squared distance count as equal.
constexpr float kBoltMovedSquared = 1e-10f;

// Reports a move only from about 1e-5 units upwards, since the limit is squared. A smaller move
// leaves point untouched, so slow drift adds up against the last accepted position until it passes
// the limit. With nothing to follow, the end keeps its last point.
bool FollowBoltEnd(const Ref<Transform>& followed, glm::vec3& point) {
    const Transform* t = followed.Get();
    if (!t) return false;
    const glm::vec3 now = t->Position();
    const glm::vec3 d = now - point;
    if (glm::dot(d, d) < kBoltMovedSquared) return false;
    point = now;
    return true;
}
} // namespace

std::string LightningAnim::Owner() const { return "LightningAnim on '" + GetSceneObject().Name() + "'"; }

void LightningAnim::Awake() {
    Log& log = GetEngine().GetLog();
    // Fewer than one frame would divide by zero here and in the frame step: the strip is taken as one frame.
    if (vCount < 1)
        log.Warning(Owner() + ": vCount " + std::to_string(vCount) + " is not a frame count; one frame is shown");
    // The share of the texture height one frame takes: 0.2 for the default five frames.
    m_subV = 1.0f / float(FrameCount());
    // Seconds per strip frame, about 0.033 at the default speed of 30. A speed of zero gives
    // infinity, which the timer in Update never passes; a negative speed gives a negative limit,
    // which it passes every time.
    m_animOffset = 1.0f / vAnimSpeed;
    if (!(vAnimSpeed > 0.0f))
        log.Warning(Owner() + ": vAnimSpeed " + std::to_string(vAnimSpeed) + " is not above zero; the strip steps " +
                    (vAnimSpeed < 0.0f ? "every frame" : "never"));
    OwnMaterial();
}

// Asks the renderer for the material on first need and then returns the one kept in m_material.
// The result is null while there is neither a material nor a renderer, so callers check it.
Material* LightningAnim::OwnMaterial() {
    // A renderer given after creation (a bolt put together by a script) still gets its own material.
    if (!m_material.Get())
        if (MeshRenderer* r = render.Get()) m_material = r->OwnMaterial();
    return m_material.Get();
}

void LightningAnim::SetPosition(Transform* fromTrans, Transform* toTrans) {
    m_fromTrans = fromTrans;
    m_toTrans = toTrans;
    // Reading the positions here lets the next Update find no movement and skip a second layout.
    if (fromTrans) m_fromPoint = fromTrans->Position();
    if (toTrans) m_toPoint = toTrans->Position();
    SetLightningPos();
}

void LightningAnim::SetPosition(float x1, float y1, float z1, float x2, float y2, float z2) {
    m_fromPoint = {x1, y1, z1};
    m_toPoint = {x2, y2, z2};
    SetLightningPos();
}

void LightningAnim::SetLightningPos() {
    // This layout answers any pending request, so Update does not repeat it.
    m_posDirty = false;
    const float length = glm::distance(m_fromPoint, m_toPoint);
    Transform& t = GetTransform();
    // The mesh is one unit long, so the distance itself is the z scale: points (0, 0, 0) and (0,
    // 3, 4) give 5.
    t.SetLocalScale({1.0f, 1.0f, length});
    // The move comes before the turn, because the direction to m_toPoint depends on where the
    // object stands.
    t.SetPosition(m_fromPoint);
    t.LookAt(m_toPoint);
    // The balls are placed after the bolt has moved and turned, so a ball parented to it still
    // ends up on its point.
    if (Transform* ball = mLightBallFrom.Get()) ball->SetPosition(m_fromPoint);
    if (Transform* ball = mLightBallTo.Get()) ball->SetPosition(m_toPoint);
    // A repeat length that is not above zero would tile the texture endlessly: one repeat per world unit then.
    const bool ratioOk = pxRatio > 0.0f;
    if (!ratioOk && !warnedRatio_) {
        warnedRatio_ = true;
        GetEngine().GetLog().Warning(Owner() + ": pxRatio " + std::to_string(pxRatio) +
                                     " is not above zero; the texture repeats once per world unit");
    }
    // A length of 6 with pxRatio 2 repeats the texture three times along the bolt, while m_subV
    // limits the height to one frame.
    if (Material* m = OwnMaterial()) m->SetMainTextureScale({length / (ratioOk ? pxRatio : 1.0f), m_subV});
}

void LightningAnim::Update() {
    // Both ends are polled into locals first; calling them inside the || below could skip the
    // second and leave its point stale.
    const bool fromMoved = FollowBoltEnd(m_fromTrans, m_fromPoint);
    const bool toMoved = FollowBoltEnd(m_toTrans, m_toPoint);
    m_posDirty = m_posDirty || fromMoved || toMoved;
    if (m_posDirty) SetLightningPos();

    m_animTime += float(GetEngine().GetTime().deltaTime);
    // At most one strip frame passes per Update, and the time left over is dropped. At 30 frames a
    // second and updates of 0.02 s, the strip steps on every second update.
    if (m_animTime > m_animOffset) {
        m_animTime = 0.0f;
        // With five frames the index wraps from 4 to 0, so the offset goes from 0.8 back to 0.
        m_vIndex = (m_vIndex + 1) % FrameCount();
        if (Material* m = OwnMaterial()) m->SetMainTextureOffset({0.0f, m_subV * float(m_vIndex)});
    }
}

void LightningAnim::Register(ComponentRegistry& registry) {
    using L = LightningAnim;
    registry.Register<L>(Fields<L>()
                             .Field<&L::pxRatio>("pxRatio")
                             .Field<&L::vCount>("vCount")
                             .Field<&L::vAnimSpeed>("vAnimSpeed")
                             .Reference<&L::render>("render")
                             .Reference<&L::mLightBallFrom>("mLightBallFrom")
                             .Reference<&L::mLightBallTo>("mLightBallTo")
                             .Reference<&L::m_material>("m_material")
                             .Field<&L::m_animOffset>("m_animOffset")
                             .Field<&L::m_animTime>("m_animTime")
                             .Field<&L::m_subV>("m_subV")
                             .Field<&L::m_vIndex>("m_vIndex")
                             .Field<&L::m_fromPoint>("m_fromPoint")
                             .Field<&L::m_toPoint>("m_toPoint")
                             .Reference<&L::m_fromTrans>("m_fromTrans")
                             .Reference<&L::m_toTrans>("m_toTrans")
                             .Field<&L::m_posDirty>("m_posDirty"));
}

} // namespace lumbera
