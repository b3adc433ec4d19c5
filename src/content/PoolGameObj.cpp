/*
 * Sends a pooled object back to its pool, at once or after a delay. `DoRecovery` starts a task
 * that ends in `_Recovery`, or, for an inactive object, leaves a flag that `OnEnable` picks up.
 */
#include "content/PoolGameObj.h"

#include "content/GameObjectPool.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/TaskScheduler.h"

namespace lumbera {

namespace {

FrameTask ReturnAfter(PoolGameObj& obj, double seconds) {
    co_await Seconds{seconds};
    obj._Recovery();
}

} // namespace

PoolGameObj::PoolGameObj(SceneObject& owner) : Component(owner) {}

void PoolGameObj::DoRecovery(float time) {
    if (!m_isDequeue) return;
    // A new request replaces the running one, so the delay counts from the latest call.
    StopRecovery();
    // Not a positive number (0, negative, NaN): the lifetime is over already.
    if (!(time > 0)) return _Recovery();
    m_delayRecoveryTime = time;
    if (GetSceneObject().ActiveInHierarchy())
        StartRecovery(time);
    else
        m_needRecovery = true;
}

void PoolGameObj::_Recovery() {
    if (!m_isDequeue) return;
    StopRecovery();
    m_needRecovery = false;
    // Cleared before parking, so a repeated return finds nothing to do.
    m_isDequeue = false;
    GetSceneObject().SetParent(nullptr);
    GameObjectPool::ParkOrDestroy(*this);
}

void PoolGameObj::OnEnable() {
    if (m_needRecovery && m_isDequeue && m_delayRecoveryTime > 0) StartRecovery(m_delayRecoveryTime);
}

void PoolGameObj::StopRecovery() {
    if (m_cor.Running()) StopTask(m_cor);
    m_cor = {};
}

void PoolGameObj::StartRecovery(float time) {
    m_needRecovery = false;
    m_cor = StartTask(ReturnAfter(*this, time));
}

} // namespace lumbera
