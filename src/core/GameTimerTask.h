#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumbera {

class ComponentRegistry;
class Engine;

// Runs timed callbacks on the frame loop, counted in whole milliseconds of game time: a callback waits for a
// delay, repeats at an interval, stops after a duration, or ends itself by returning false. One instance per
// engine, reached through TimerTask().
class GameTimerTask : public Component {
    LUMBERA_TYPE(GameTimerTask, Component)
public:
    // What a timer calls; false ends the timer. A callable of up to 16 trivially copyable bytes (a pointer, a
    // Ref to the component to call back) is kept inside the function, so adding such a timer allocates nothing;
    // a bigger capture costs one allocation per add.
    using Action = std::function<bool()>;

    // One registered timer. Times are milliseconds of game time.
    struct Timer {
        Action action;
        int64_t delay = 0;    // before the first call
        int64_t interval = 0; // between calls after the first; <= 0: every step
        int64_t duration = 0; // lifetime from the start; <= 0: unlimited
        int64_t time = 0;     // accumulated by the timer's steps
        int64_t count = 1;    // number of the next call; grows only with a positive interval
        int32_t index = 0;    // the id

    private:
        friend class GameTimerTask;
        bool registered = false;
        bool inCall = false; // its action is running: the record must not be reused until it returns
    };

    explicit GameTimerTask(SceneObject& owner);
    ~GameTimerTask() override;

    // The one instance of the engine; null until one has been created or after it is destroyed.
    static GameTimerTask* TimerTask(Engine& engine);
    // The same for the running engine.
    static GameTimerTask* TimerTask();

    // Seconds are turned into milliseconds truncated towards zero (delay in double, interval and duration in
    // single precision). Returns the id, or -1 when timerFunc is empty or the timer ended in its first step,
    // which runs inside the call.
    int32_t AddTimer(Action timerFunc, double delay, float interval, float duration);
    int32_t AddIntsTimer(Action timerFunc, int64_t delay, int64_t interval, int64_t duration);
    // Ignores ids <= 0 and ids that are not registered.
    void RemoveTimer(int32_t index);
    // Adds duration seconds to a registered timer's lifetime.
    void ModifyTimerDuration(int32_t index, float duration);
    void ClearTimer();

    size_t TimerCount() const { return live_; }
    // The registered timer of that id, or null.
    const Timer* FindTimer(int32_t index) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Entry {
        int32_t id;
        Timer* timer; // null once the timer ended, until the table is compacted
    };

    int32_t NextId();
    Timer& TakeRecord();
    void Insert(int32_t id, Timer& timer);
    Entry* FindEntry(int32_t id);
    void End(Entry& entry);
    void Release(Timer& timer);
    void CompactIfNeeded();
    // One step of the timer; true when it stays registered.
    bool Step(Timer& timer, int64_t dt);
    // Calls the action; true when the timer goes on.
    bool Call(Timer& timer);
    int64_t FrameMillis() const;

    std::vector<Entry> map_;                      // ascending ids: the order of a pass
    std::vector<Entry> xTimers_;                  // timers noted at the start of a pass
    std::vector<Timer*> pool_;                    // finished records kept for reuse
    std::vector<std::unique_ptr<Timer>> records_; // every record made; pool_ and map_ point into it
    size_t live_ = 0;
    size_t tombstones_ = 0;
    int32_t count_ = 0; // last id handed out
    bool passing_ = false;
};

// Registers GameTimerTask and Delay by name, so templates and Instantiate can make them.
void RegisterTimerComponents(ComponentRegistry& registry);

} // namespace lumbera
