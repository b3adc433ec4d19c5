#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"
#include "engine/tasks/FrameTask.h"

#include <cstdint>
#include <string>

namespace lumbera {

// Marks a scene object as one of a pool's objects and carries its timed return. GameObjectPool adds it to every
// object it makes; a parked object keeps it (and every other component's state) until it is taken again.
class PoolGameObj : public Component {
    LUMBERA_TYPE(PoolGameObj, Component)
public:
    explicit PoolGameObj(SceneObject& owner);

    std::string PoolSign;          // sign of the pool the object belongs to
    float m_delayRecoveryTime = 0; // seconds given at the last timed return request
    bool m_needRecovery = false;   // a timed return waits for the object to become active
    bool m_isDequeue = false;      // taken, not parked
    TaskHandle m_cor;              // the running timed return, if any

    // Returns the object to its pool after time seconds of game time, counted while it is active (from its
    // activation when it is inactive now); time 0 (or less) returns it now. Nothing for an object not taken.
    void DoRecovery(float time);
    // Returns the object to its pool now: parked, or destroyed when the pool is full or gone. Nothing for an
    // object not taken.
    void _Recovery();

    // Script views: whether the object is taken, and whether its timed return is running (m_cor).
    bool IsDequeue() const { return m_isDequeue; }
    bool RecoveryRunning() const { return m_cor.Running(); }

    void OnEnable() override;

private:
    friend class GameObjectPool;
    void StopRecovery();
    void StartRecovery(float time);

    // Which record of the pool's sign handed the object out: a pool registered again under the same sign is
    // another record, which never takes back the objects of the one it replaced.
    uint64_t poolRecord_ = 0;
};

} // namespace lumbera
