#include "core/GameTimerTask.h"

#include "core/Delay.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

namespace lumbera {

namespace {

// Room made up front so adding and stepping timers does not allocate in steady state.
constexpr size_t kTableCapacity = 2000;
constexpr size_t kPoolCapacity = 200;

constexpr int64_t kMaxMs = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinMs = std::numeric_limits<int64_t>::min();

// Truncates towards zero; NaN reads as 0 and values beyond the range saturate, so no input is undefined.
int64_t ToMillis(double ms) {
    if (std::isnan(ms)) return 0;
    if (ms >= 9223372036854775808.0) return kMaxMs;
    if (ms < -9223372036854775808.0) return kMinMs;
    return static_cast<int64_t>(ms);
}

// Saturating arithmetic: extreme delays or intervals from callers must not overflow.
int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_add_overflow(a, b, &r) ? (b > 0 ? kMaxMs : kMinMs) : r;
}
int64_t SatSub(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_sub_overflow(a, b, &r) ? (b < 0 ? kMaxMs : kMinMs) : r;
}
int64_t SatMul(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? kMinMs : kMaxMs) : r;
}

} // namespace

GameTimerTask::GameTimerTask(SceneObject& owner) : Component(owner) {
    map_.reserve(kTableCapacity);
    xTimers_.reserve(kTableCapacity);
    records_.reserve(kTableCapacity);
    pool_.reserve(kPoolCapacity);
}

GameTimerTask::~GameTimerTask() = default;

GameTimerTask* GameTimerTask::TimerTask(Engine& engine) { return engine.ComponentSingletonSlot<GameTimerTask>().Get(); }

GameTimerTask* GameTimerTask::TimerTask() {
    Engine* engine = Engine::Current();
    return engine ? TimerTask(*engine) : nullptr;
}

void GameTimerTask::Awake() {
    Ref<GameTimerTask>& slot = GetEngine().ComponentSingletonSlot<GameTimerTask>();
    if (slot.Alive() && slot.Get() != this) {
        GetEngine().Destroy(&GetSceneObject());
        return;
    }
    slot = this;
}

void GameTimerTask::OnDestroy() { ClearTimer(); }

int32_t GameTimerTask::AddTimer(Action timerFunc, double delay, float interval, float duration) {
    return AddIntsTimer(std::move(timerFunc), ToMillis(delay * 1000.0), ToMillis(interval * 1000.0f),
                        ToMillis(duration * 1000.0f));
}

int32_t GameTimerTask::AddIntsTimer(Action timerFunc, int64_t delay, int64_t interval, int64_t duration) {
    if (!timerFunc) return -1;
    int32_t id = NextId();
    Timer& t = TakeRecord();
    t.action = std::move(timerFunc);
    t.delay = delay;
    t.interval = interval;
    t.duration = duration;
    t.time = 0;
    t.count = 1;
    t.index = id;
    Insert(id, t);
    return Step(t, FrameMillis()) ? id : -1;
}

void GameTimerTask::RemoveTimer(int32_t index) {
    if (index <= 0) return;
    if (Entry* e = FindEntry(index)) End(*e);
}

void GameTimerTask::ModifyTimerDuration(int32_t index, float duration) {
    if (index <= 0) return;
    if (Entry* e = FindEntry(index)) e->timer->duration = SatAdd(e->timer->duration, ToMillis(duration * 1000.0f));
}

void GameTimerTask::ClearTimer() {
    for (Entry& e : map_)
        if (e.timer) End(e);
    map_.clear();
    tombstones_ = 0;
}

const GameTimerTask::Timer* GameTimerTask::FindTimer(int32_t index) const {
    if (index <= 0) return nullptr;
    auto it = std::lower_bound(map_.begin(), map_.end(), index, [](const Entry& e, int32_t id) { return e.id < id; });
    return it != map_.end() && it->id == index ? it->timer : nullptr;
}

void GameTimerTask::Update() {
    // A pass started from inside an action would reuse the scratch list under the running pass.
    if (passing_) return;
    passing_ = true;
    int64_t dt = FrameMillis();
    xTimers_.clear();
    for (const Entry& e : map_)
        if (e.timer) xTimers_.push_back(e);
    // Records live as long as the component, so a noted one can be checked in place: a timer that ended
    // earlier in the pass is no longer registered, and one added during the pass on a reused record carries
    // another id.
    for (const Entry& noted : xTimers_) {
        Timer& t = *noted.timer;
        if (t.registered && t.index == noted.id) Step(t, dt);
    }
    passing_ = false;
    CompactIfNeeded();
}

int32_t GameTimerTask::NextId() {
    // After the last positive id, numbering starts again at 1, skipping ids still in use.
    do {
        count_ = count_ == std::numeric_limits<int32_t>::max() ? 1 : count_ + 1;
    } while (FindTimer(count_));
    return count_;
}

GameTimerTask::Timer& GameTimerTask::TakeRecord() {
    if (!pool_.empty()) {
        Timer* t = pool_.back();
        pool_.pop_back();
        return *t;
    }
    records_.push_back(std::make_unique<Timer>());
    return *records_.back();
}

void GameTimerTask::Insert(int32_t id, Timer& timer) {
    timer.registered = true;
    ++live_;
    // When full, squeeze out ended entries if that frees a fair share; otherwise growing is cheaper than
    // compacting again on every add.
    if (map_.size() == map_.capacity() && tombstones_ * 4 >= map_.size()) CompactIfNeeded();
    // Ids only grow until they wrap around, so this is an append.
    auto pos = map_.empty() || map_.back().id < id
                   ? map_.end()
                   : std::lower_bound(map_.begin(), map_.end(), id, [](const Entry& e, int32_t v) { return e.id < v; });
    map_.insert(pos, Entry{id, &timer});
}

GameTimerTask::Entry* GameTimerTask::FindEntry(int32_t id) {
    auto it = std::lower_bound(map_.begin(), map_.end(), id, [](const Entry& e, int32_t v) { return e.id < v; });
    return it != map_.end() && it->id == id && it->timer ? &*it : nullptr;
}

void GameTimerTask::End(Entry& entry) {
    Timer& t = *entry.timer;
    entry.timer = nullptr;
    ++tombstones_;
    --live_;
    t.registered = false;
    // A timer ended by its own action goes to the pool when the action returns.
    if (!t.inCall) Release(t);
}

void GameTimerTask::Release(Timer& timer) {
    timer.action = nullptr;
    pool_.push_back(&timer);
}

void GameTimerTask::CompactIfNeeded() {
    if (tombstones_ == 0) return;
    std::erase_if(map_, [](const Entry& e) { return e.timer == nullptr; });
    tombstones_ = 0;
}

bool GameTimerTask::Step(Timer& t, int64_t dt) {
    if (t.time < t.delay) {
        t.time = SatAdd(t.time, dt);
        return true;
    }
    if (SatSub(t.time, t.delay) >= SatMul(t.interval, t.count - 1)) {
        if (!t.action) {
            RemoveTimer(t.index);
            return false;
        }
        if (!Call(t)) return false;
        if (t.interval > 0) ++t.count;
    }
    if (t.duration > 0 && t.time > t.duration) {
        RemoveTimer(t.index);
        return false;
    }
    t.time = SatAdd(t.time, dt);
    return true;
}

bool GameTimerTask::Call(Timer& t) {
    bool goOn = false;
    t.inCall = true;
    try {
        goOn = t.action();
    } catch (const std::exception& e) {
        GetEngine().GetLog().Error(std::string("Timer action failed: ") + e.what());
    } catch (...) {
        GetEngine().GetLog().Error("Timer action failed: unknown exception");
    }
    t.inCall = false;
    if (!t.registered) {
        // The action ended its own timer (RemoveTimer or ClearTimer): nothing of this step is left to do.
        Release(t);
        return false;
    }
    if (!goOn) RemoveTimer(t.index);
    return goOn;
}

int64_t GameTimerTask::FrameMillis() const {
    return ToMillis(std::nearbyint(GetEngine().GetTime().deltaTime * 1000.0));
}

void RegisterTimerComponents(ComponentRegistry& registry) {
    registry.Register<GameTimerTask>();
    registry.Register<Delay>(Fields<Delay>().Field<&Delay::delayTime>("delayTime"));
}

} // namespace lumbera
