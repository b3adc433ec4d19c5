/*
 * Runs a hanging line in two stages. Start builds a chain of point objects, each following the one
 * before; Update reads their positions each frame, adds the sway to a copy and gives that to the
 * line renderer. The phase a and the blend mixvalue carry over between frames, and the rest
 * distance is shared per engine.
 */
#include "ui/FloatLineManager.h"

#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "ui/FloatLinePoint.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace lumbera {

namespace {

struct FloatLineShared {
    float pointdis = FloatLineManager::kDefaultPointDis;
};

} // namespace

float FloatLineManager::PointDis(Engine& engine) { return engine.Singleton<FloatLineShared>().pointdis; }
void FloatLineManager::SetPointDis(Engine& engine, float distance) {
    engine.Singleton<FloatLineShared>().pointdis = distance;
}

void FloatLineManager::SetCurve(LinearCurve& curve, const char* name, const std::vector<double>& pairs) {
    // A refused list leaves the curve as it was.
    if (auto parsed = LinearCurve::FromPairs(pairs)) {
        curve = std::move(*parsed);
        return;
    }
    GetEngine().GetLog().Warning(
        std::string("Cannot set curve '") + name + "' of FloatLineManager on '" + GetSceneObject().Name() +
        "': it takes pairs of finite numbers (time, value), and got " + std::to_string(pairs.size()) + " numbers");
}

void FloatLineManager::Start() {
    Engine& engine = GetEngine();
    lr = GetSceneObject().GetComponent<LineRenderer>();
    const int n = std::max(pointcount, 0);
    if (LineRenderer* line = lr.Get()) line->SetPositionCount(n);
    const float dis = PointDis(engine);
    const glm::vec3 own = GetTransform().Position();
    objList.clear();
    for (int i = 0; i < n; ++i) {
        SceneObject* point = engine.CreateObject(std::to_string(i));
        // Point i starts i rest lengths below the object: with 0.05, point 3 hangs 0.15 lower.
        // Depth is set to 0, not taken from the object.
        point->GetTransform().SetPosition({own.x, own.y - dis * float(i), 0.0f});
        auto* follower = point->AddComponent<FloatLinePoint>();
        follower->parentObj = i == 0 ? &GetSceneObject() : objList.back().Get();
        objList.emplace_back(point);
    }
    startPhase = std::fmod(startPhase, 360.0f);
    a = startPhase;
    a_cycle = kPhaseCycle;
}

void FloatLineManager::Drift(float dt) {
    Random& random = GetEngine().GetRandom();
    // The direction flips only once the value is past an end, so mixvalue may briefly lie just
    // outside 0 to 1.
    if (mixvalue > 1) {
        mixDir = -1;
        mixSpeed = float(random.Range(0.01, 0.03));
    } else if (mixvalue < 0) {
        mixDir = 1;
        mixSpeed = float(random.Range(0.005, 0.01));
    }
    mixvalue += mixDir * dt * mixSpeed;
}

void FloatLineManager::Update() {
    LineRenderer* line = lr.Get();
    if (!line) {
        if (!warnedNoRenderer_)
            GetEngine().GetLog().Warning("FloatLineManager on '" + GetSceneObject().Name() +
                                         "' has no LineRenderer: the line is not drawn");
        warnedNoRenderer_ = true;
        return;
    }
    const size_t n = objList.size();
    if (n == 0) return;
    const float dt = float(GetEngine().GetTime().deltaTime);
    const float dis = PointDis(GetEngine());
    // A point that is gone (destroyed from outside) draws where the one above it is.
    auto pointAt = [&](size_t k, const glm::vec3& fallback) {
        const SceneObject* point = objList[k].Get();
        return point ? point->GetTransform().Position() : fallback;
    };
    positions_.resize(n);
    positions_[0] = GetTransform().Position();
    glm::vec3 above = pointAt(0, positions_[0]);
    for (size_t k = 1; k < n; ++k) {
        const glm::vec3 here = pointAt(k, above);
        positions_[k] = here;
        // Runs once per link, so phase and blend advance n - 1 times a frame; changing pointcount
        // also changes the sway's speed.
        a += dt * Anispeed / float(k + 2);
        if (a > a_cycle) a = 0;
        Drift(dt);
        // With a single point this loop does not run, so n - 1 is never zero here.
        const float u = float(k) / float(n - 1);
        ani_fudu = ac.Evaluate(u) * mixvalue;
        ani_fudu2 = ac2.Evaluate(u) * (mixvalue - 1);
        const float d = glm::length(here - above);
        // Full sway up to the rest length, none from 0.01 beyond it: at rest 0.05, a link of 0.055
        // gives 1 - 0.005 x 100 = 0.5.
        const float stretch = std::clamp(1.0f - (d - dis) * 100.0f, 0.0f, 1.0f);
        positions_[k].x += std::sin(a - ani_offset * float(k)) * (ani_fudu + ani_fudu2) * stretch;
        // Keeps the unswayed position, so the sway never counts as stretch in the next link.
        above = here;
    }
    if (line->PositionCount() != int(n)) line->SetPositionCount(int(n));
    for (size_t k = 0; k < n; ++k) line->SetPosition(int(k), positions_[k]);
}

} // namespace lumbera
