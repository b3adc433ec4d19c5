/*
 * Tints a creature's renderers when it is hit or frozen, and answers hit tests against an outline
 * of points around it. Awake gathers the renderers, and WriteBlocks puts tint and freeze values on
 * them. A hit runs from OnFlashRedColor over a timer to SetFlashBakColor, which fades the tint to
 * white; FlashFreeze blocks both steps. OnCreateBorder makes the outline points, and ProjectBorder
 * turns them into screen points in Border, which the polygon tests that take a camera then read.
 */
#include "scene/EntityFlash.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenService.h"
#include "scene/PolygonGeometry.h"

#include <stdexcept>
#include <string>

namespace lumbera {

namespace {

// The renderers of root and of its descendants that are active below it; root itself counts whatever its own
// state, so a creature made inactive (a pooled copy) still finds its renderers.
void CollectFlashRenderers(const SceneObject& root, std::vector<Ref<Renderer>>& out) {
    for (const auto& c : root.Components())
        if (!c->IsDestroyed() && c->Type().IsA(Renderer::StaticType()))
            out.emplace_back(static_cast<Renderer*>(c.get()));
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        const SceneObject* child = root.Child(i);
        if (child && !child->IsDestroyed() && child->ActiveSelf()) CollectFlashRenderers(*child, out);
    }
}

} // namespace

EntityFlash::EntityFlash(SceneObject& owner)
    : Component(owner), TimerTask(GameTimerTask::TimerTask(owner.GetEngine())) {}

void EntityFlash::Awake() {
    propertyBlock = {};
    // The list is taken once here, so renderers added or children activated later are not tinted.
    // Until Awake runs, skinnedMesh holds no list and WriteBlocks does nothing.
    skinnedMesh.emplace();
    CollectFlashRenderers(GetSceneObject(), *skinnedMesh);
}

void EntityFlash::OnCreateBorder(float height, float radius) {
    static constexpr const char* kNames[] = {"forward", "bottom", "back", "top"};
    // Neighbours in this list become neighbouring corners, so the order has to run around the
    // shape: height 2 and radius 1 give (2, 0), (0, -1), (-2, 0), (0, 1), a diamond.
    const glm::vec3 places[] = {{height, 0, 0}, {0, -radius, 0}, {-height, 0, 0}, {0, radius, 0}};
    SceneObject& self = GetSceneObject();
    for (int i = 0; i < 4; ++i) {
        SceneObject* point = self.GetEngine().CreateObject(kNames[i]);
        if (!point) continue;
        point->SetParent(&self, false);
        point->GetTransform().SetLocalPosition(places[i]);
        BorderTransform.emplace_back(&point->GetTransform());
    }
}

// One point within the middle 90% of the view, 0.05 to 0.95 on both axes, is enough; with no live
// points the answer is false.
bool EntityFlash::CalculateFishingArea(const Camera& camera) const {
    for (const Ref<Transform>& t : BorderTransform) {
        const Transform* point = t.Get();
        if (!point) continue;
        const glm::vec3 v = camera.WorldToViewportPoint(point->Position());
        if (v.x <= 0.95f && v.x >= 0.05f && v.y >= 0.05f && v.y <= 0.95f) return true;
    }
    return false;
}

void EntityFlash::ProjectBorder(const Camera& camera, std::span<glm::vec3> extra) {
    livePoints_.clear();
    for (const Ref<Transform>& t : BorderTransform)
        if (const Transform* point = t.Get()) livePoints_.push_back(point);
    // Repeated tests against the same camera can reuse one projection. It is redone when the
    // camera, its projection stamp, the placement generation or the list of live points differs
    // from the last time.
    const OutlineKey key{camera.Id(), camera.ProjectionStamp(), GetEngine().PlacementGeneration()};
    if (key != outlineKey_ || livePoints_ != outlinePoints_) {
        outlineWorld_.resize(livePoints_.size());
        Transform::Positions(livePoints_, outlineWorld_);
        outlineScreen_.resize(livePoints_.size());
        camera.WorldToScreenPoints(outlineWorld_, outlineScreen_);
        outlineKey_ = key;
        outlinePoints_ = livePoints_;
    }
    // Refilled from the cache on each call, so whatever a polygon helper did to Border does not
    // carry over to the next test.
    Border.assign(outlineScreen_.begin(), outlineScreen_.end());
    // The caller's world points are overwritten with their screen positions, in the same space as
    // Border.
    camera.WorldToScreenPoints(extra, extra);
}

bool EntityFlash::PolygonIsContainPoint(const SceneObject& object, const Camera& camera) {
    return PolygonIsContainPoint(object.GetTransform().Position(), camera);
}

bool EntityFlash::PolygonIsContainPoint(const glm::vec3& world, const Camera& camera) {
    glm::vec3 point[] = {world};
    ProjectBorder(camera, point);
    return polygon::ContainsPoint(point[0], Border);
}

bool EntityFlash::PolygonIsContainPoint(const glm::vec3& point, const std::vector<glm::vec3>& vertexList) {
    return polygon::ContainsPoint(point, vertexList);
}

bool EntityFlash::PolygonIsContainScenePoint(const glm::vec3& screen, const Camera& camera) {
    ProjectBorder(camera);
    return polygon::ContainsPoint(screen, Border);
}

bool EntityFlash::PolygonIsContainScenePoint(float x, float y, const Camera& camera) {
    return PolygonIsContainScenePoint(glm::vec3(x, y, 0), camera);
}

bool EntityFlash::PolygonIsContainLine(const glm::vec3& a, const glm::vec3& b, const Camera& camera) {
    glm::vec3 ends[] = {a, b};
    ProjectBorder(camera, ends);
    // Has to follow ProjectBorder, which fills Border; an outline without live points throws
    // std::out_of_range here.
    RequireOutline("PolygonIsContainLine");
    return polygon::FirstCrossedEdge(ends[0], ends[1], Border, "EntityFlash.PolygonIsContainLine") >= 0;
}

bool EntityFlash::PolygonIsContainLine(const glm::vec3& start, const glm::vec3& end,
                                       std::vector<glm::vec3>& vertexList) {
    return polygon::FirstCrossedEdge(start, end, vertexList, "EntityFlash.PolygonIsContainLine") >= 0;
}

glm::vec3 EntityFlash::CalculateReflection(const glm::vec3& a, const glm::vec3& b, float circleRadius,
                                           const Camera& camera) {
    glm::vec3 ends[] = {a, b};
    ProjectBorder(camera, ends);
    const glm::vec3& start = ends[0];
    const glm::vec3& end = ends[1];
    RequireOutline("CalculateReflection");
    const int k = polygon::FirstCrossedEdge(start, end, Border, "EntityFlash.CalculateReflection");
    (void)circleRadius;
    // k names the edge from corner k to corner k + 1, so with one four-point outline 1 is the edge
    // from "bottom" to "back". No crossed edge gives a zero vector, which callers have to tell
    // from a direction.
    return k < 0 ? glm::vec3(0.0f) : polygon::Reflect(start, end, Border[size_t(k)], Border[size_t(k) + 1]);
}

glm::vec3 EntityFlash::getPolygonReflection(const glm::vec3& start, const glm::vec3& end, float /*circleRadius*/,
                                            std::vector<glm::vec3>& vertexList) {
    const int k = polygon::FirstCrossedEdge(start, end, vertexList, "EntityFlash.getPolygonReflection");
    return k < 0 ? glm::vec3(0.0f) : polygon::Reflect(start, end, vertexList[size_t(k)], vertexList[size_t(k) + 1]);
}

bool EntityFlash::LineIntersectsSegment(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                                        const glm::vec3& p4) {
    return polygon::SegmentsCross(p1, p2, p3, p4);
}

void EntityFlash::RequireOutline(const char* operation) const {
    if (Border.empty())
        throw std::out_of_range(std::string("EntityFlash.") + operation + " on '" + GetSceneObject().Name() +
                                "': the outline has no points (OnCreateBorder was not called)");
}

GameTimerTask* EntityFlash::Timers() {
    // The timer service may come up after this creature was made.
    if (!TimerTask) TimerTask = GameTimerTask::TimerTask(GetSceneObject().GetEngine());
    return TimerTask.Get();
}

void EntityFlash::OnFlashRedColor() {
    if (FlashFreeze) return;
    flashColor = kHitColor;
    // Ended rather than paused: a paused fade is never resumed, and would stay in the tween service for good.
    GetSceneObject().GetEngine().Singleton<TweenService>().Kill(eTween);
    // Set after the old fade is ended, or its next step would write over the hit colour.
    SetFlashColor(flashColor);
    GameTimerTask* timers = Timers();
    if (!timers) {
        GetSceneObject().GetEngine().GetLog().Warning("EntityFlash on '" + GetSceneObject().Name() +
                                                      "': no GameTimerTask, the hit tint does not fade back");
        return;
    }
    // A further hit within the hold drops the pending timer, so the full hold time counts from the
    // latest hit.
    timers->RemoveTimer(index);
    // The callback runs later and may outlive the creature; the reference then gives null and
    // nothing is done.
    Ref<EntityFlash> self(this);
    index = timers->AddTimer(
        [self] {
            if (EntityFlash* f = self.Get()) f->SetFlashBakColor();
            return false;
        },
        kHoldSeconds, 0, 0);
}

void EntityFlash::SetFlashBakColor() {
    // Checked again because a freeze may have begun during the hold; the fade is then skipped.
    if (FlashFreeze) return;
    endColor = glm::vec4(1.0f, 1.0f, 1.0f, endColor.a);
    Ref<EntityFlash> self(this);
    eTween = GetSceneObject()
                 .GetEngine()
                 .Singleton<TweenService>()
                 .FromTo<glm::vec4>(
                     flashColor, endColor, kFadeSeconds,
                     [self](const glm::vec4& c) {
                         if (EntityFlash* f = self.Get()) f->SetFlashColor(c);
                     },
                     Ref<Object>(this))
                 .Id();
}

void EntityFlash::WriteBlocks(const std::function<void(MaterialProperties&)>& change) {
    if (!skinnedMesh) return;
    for (const Ref<Renderer>& r : *skinnedMesh) {
        Renderer* renderer = r.Get();
        if (!renderer) continue; // destroyed since creation
        // Each block is read before it is changed and written back, so the tint and the freeze
        // value do not wipe each other out.
        renderer->GetPropertyBlock(propertyBlock);
        change(propertyBlock.values);
        renderer->SetPropertyBlock(propertyBlock);
    }
}

void EntityFlash::SetFlashColor(const glm::vec4& color) {
    WriteBlocks([&](MaterialProperties& p) { p.SetColor(kTintName, color); });
}

void EntityFlash::SetFreezePower(float power) {
    WriteBlocks([&](MaterialProperties& p) { p.SetFloat(kFreezeName, power); });
}

void EntityFlash::OnFlashFreeze(bool isFreeze) {
    FlashFreeze = isFreeze;
    if (isFreeze) {
        // The hit colour has to go at once, since SetFlashBakColor returns early while frozen and
        // would not fade it.
        endColor = glm::vec4(1.0f, 1.0f, 1.0f, endColor.a);
        SetFlashColor(endColor);
    }
    SetFreezePower(isFreeze ? 1.0f : 0.0f);
}

} // namespace lumbera
