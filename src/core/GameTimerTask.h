#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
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
    // A move-only callable returning bool. Callables of up to kInlineSize bytes (a lambda with a few captures,
    // a script function reference) live inside the object, so adding a timer does not allocate; bigger ones
    // are boxed on the heap. Default-constructed, from nullptr, from a null function pointer or from an empty
    // std::function it is empty ("absent").
    class Action {
    public:
        static constexpr size_t kInlineSize = 48;

        Action() noexcept = default;
        Action(std::nullptr_t) noexcept {} // NOLINT: implicit, like a function pointer
        template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Action> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::is_invocable_r_v<bool, std::decay_t<F>&>)
            Action(F&& f) { // NOLINT: implicit so callers pass lambdas directly
            using D = std::decay_t<F>;
            if (IsNull(f)) return;
            if constexpr (kFitsInline<D>) {
                Emplace<D>(std::forward<F>(f));
            } else {
                Emplace<Boxed<D>>(Boxed<D>{std::make_unique<D>(std::forward<F>(f))});
            }
        }
        Action(Action&& other) noexcept { TakeFrom(other); }
        Action& operator=(Action&& other) noexcept {
            if (this != &other) {
                Reset();
                TakeFrom(other);
            }
            return *this;
        }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        ~Action() { Reset(); }

        explicit operator bool() const noexcept { return ops_ != nullptr; }
        // Precondition: not empty.
        bool operator()() { return ops_->invoke(storage_); }
        // Drops the callable and whatever it captured.
        void Reset() noexcept {
            if (!ops_) return;
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(storage_);
        }

    private:
        struct Ops {
            bool (*invoke)(void*);
            void (*move)(void* from, void* to) noexcept; // move-constructs at to, destroys from
            void (*destroy)(void*) noexcept;
        };
        template <class D> struct Boxed {
            std::unique_ptr<D> fn;
            bool operator()() { return (*fn)(); }
        };
        template <class D>
        static constexpr bool
            kFitsInline = sizeof(D) <= kInlineSize &&
                          alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
        template <class T> static T* As(void* p) noexcept { return std::launder(static_cast<T*>(p)); }
        template <class T>
        static constexpr Ops kOps{
            [](void* p) -> bool { return (*As<T>(p))(); },
            [](void* from, void* to) noexcept {
                std::construct_at(static_cast<T*>(to), std::move(*As<T>(from)));
                std::destroy_at(As<T>(from));
            },
            [](void* p) noexcept { std::destroy_at(As<T>(p)); },
        };

        template <class D> static bool IsNull(const D& f) {
            if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>)
                return f == nullptr;
            else if constexpr (IsStdFunction<D>::value)
                return !f;
            else
                return false;
        }
        template <class D> struct IsStdFunction : std::false_type {};
        template <class R, class... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

        template <class T, class F> void Emplace(F&& f) {
            std::construct_at(static_cast<T*>(static_cast<void*>(storage_)), std::forward<F>(f));
            ops_ = &kOps<T>;
        }
        void TakeFrom(Action& other) noexcept {
            if (!other.ops_) return;
            other.ops_->move(other.storage_, storage_);
            ops_ = other.ops_;
            other.ops_ = nullptr;
        }

        alignas(std::max_align_t) unsigned char storage_[kInlineSize];
        const Ops* ops_ = nullptr;
    };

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

static_assert(sizeof(GameTimerTask::Action) <= 64, "an action should stay within one cache line");

// Registers GameTimerTask and Delay by name, so templates and Instantiate can make them.
void RegisterTimerComponents(ComponentRegistry& registry);

} // namespace lumbera
