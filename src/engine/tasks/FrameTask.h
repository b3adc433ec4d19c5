#pragma once

// Frame tasks: C++20 coroutines that the TaskScheduler steps from the frame loop.
//
//     FrameTask Blink(SpriteRenderer& r) {
//         for (;;) {
//             r.visible = !r.visible;
//             co_await Seconds{0.5};
//         }
//     }
//     TaskHandle h = scheduler.Start(Blink(renderer), owner);
//
// What a task body may co_await:
//   NextFrame{}       the next frame's task phase (never the current frame's)
//   EndOfFrame{}      the end of the current frame (of the next one when awaited at the end of a frame)
//   Seconds{s}        game time (follows the time scale); Seconds{0} and negative values wait one frame
//   RealSeconds{s}    real time, ignoring the time scale
//   WaitUntil{pred}   until pred() is true; an empty predicate counts as true
//   FrameTask         runs the child inside this task (same owner) at once; the parent goes on when it
//                     finishes; stopping the task destroys the child too
//   TaskHandle        until that task is no longer running
//   an operation      anything with `bool IsDone() const`, held by address while the task waits, so it must
//                     outlive the co_await (a local or a temporary in the co_await expression does); or a
//                     pointer, smart pointer or Ref to one, held by copy (a null pointer counts as done)
//
// The done-flag waits (WaitUntil, TaskHandle, operations) check at once and do not suspend when already
// satisfied; otherwise they are checked in each frame's task phase. A loop over a condition that stays true
// therefore never yields: put a NextFrame{} in it.
//
// A FrameTask owns its coroutine frame until it is started (TaskScheduler::Start) or awaited as a child; one
// that is never started runs none of its body and frees its frame. A coroutine lambda's captures live in the
// lambda object, not in the frame, and die with it: a lambda made just to start a task must capture nothing
// and take what it needs as parameters, which the frame keeps.
//
// GCC 12 destroys some temporaries of a co_await expression twice: lambdas that capture by value something
// with a destructor (a string, a shared_ptr), and aggregates with such members. Name them before the co_await:
//     auto loaded = [name] { return IsLoaded(name); };
//     co_await WaitUntil{loaded};
// Lambdas that capture by reference or pointer, and types with a constructor, are fine in place.
//
// An exception that escapes a body ends that coroutine and goes to the scheduler's error handler. A child
// that throws ends alone: its parent goes on as if the child had finished. An exception thrown by a
// WaitUntil predicate or an operation's IsDone() comes out of the co_await that waits on it.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumbera {

class TaskScheduler;

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    double seconds = 0;
};
struct RealSeconds {
    double seconds = 0;
};
// Has a constructor, so `co_await WaitUntil{...}` is not the aggregate temporary that GCC 12 destroys twice.
struct WaitUntil {
    WaitUntil() = default;
    explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
    std::function<bool()> condition;
};

template <class T>
concept AsyncOperation = requires(const T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};
template <class P>
concept AsyncOperationPointer = !AsyncOperation<P> && requires(const P& p) {
    static_cast<bool>(p);
    { p->IsDone() } -> std::convertible_to<bool>;
};

namespace detail {

// Generations of the scheduler's task slots. Handles share it so they stay safe to ask after the
// scheduler is gone; a slot's generation moves on when its task ends.
struct TaskSlots {
    std::vector<uint32_t> generation;
};

} // namespace detail

// Names a started task. Copyable; a default handle, or one whose task ended or was stopped, is not running.
class TaskHandle {
public:
    TaskHandle() = default;

    bool Running() const {
        return slots_ && slot_ < slots_->generation.size() && slots_->generation[slot_] == generation_;
    }
    friend bool operator==(const TaskHandle& a, const TaskHandle& b) {
        return a.slots_ == b.slots_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }

private:
    friend class TaskScheduler;
    TaskHandle(std::shared_ptr<const detail::TaskSlots> slots, uint32_t slot, uint32_t generation)
        : slots_(std::move(slots)), slot_(slot), generation_(generation) {}

    std::shared_ptr<const detail::TaskSlots> slots_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
class FrameTaskPromise;
struct ChildAwaiter;
} // namespace detail

// The coroutine return type of a frame task. Move-only.
class FrameTask {
public:
    using promise_type = detail::FrameTaskPromise;

    FrameTask() = default;
    FrameTask(FrameTask&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    FrameTask& operator=(FrameTask&& other) noexcept {
        if (this != &other) {
            Reset();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    ~FrameTask() { Reset(); }

    // False once started, awaited or moved from.
    bool Valid() const { return bool(frame_); }

private:
    friend class detail::FrameTaskPromise;
    friend class TaskScheduler;
    friend struct detail::ChildAwaiter;
    explicit FrameTask(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
    void Reset() {
        if (frame_) std::exchange(frame_, {}).destroy();
    }
    std::coroutine_handle<promise_type> Release() { return std::exchange(frame_, {}); }

    std::coroutine_handle<promise_type> frame_;
};

namespace detail {

enum class WaitKind : uint8_t { NextFrame, EndOfFrame, Seconds, RealSeconds, Poll };

struct WaitSpec {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
    bool (*poll)(void* context) = nullptr; // Poll: true once satisfied
    void* context = nullptr;
};

// The scheduler's side of the awaiters; defined with the scheduler.
struct TaskAccess {
    // Records the wait of the task running promise and makes `resume` the point to resume.
    static void Park(FrameTaskPromise& promise, std::coroutine_handle<> resume, const WaitSpec& wait);
    // True when the task was stopped from inside itself and must not go on past its next co_await.
    static bool Stopping(const FrameTaskPromise& promise);
    static void Fail(FrameTaskPromise& promise, std::exception_ptr error);
};

struct TimedAwaiter {
    FrameTaskPromise* promise;
    WaitSpec wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) { TaskAccess::Park(*promise, self, wait); }
    void await_resume() const noexcept {}
};

// Waits on a source with `bool Ready() const`. An exception from Ready() while parked is kept and rethrown
// from the co_await, so the body sees it where it waited.
template <class Source> struct PollAwaiter {
    FrameTaskPromise* promise;
    Source source;
    std::exception_ptr error;

    bool await_ready() const { return !TaskAccess::Stopping(*promise) && source.Ready(); }
    void await_suspend(std::coroutine_handle<> self) {
        TaskAccess::Park(*promise, self, WaitSpec{WaitKind::Poll, 0, &Poll, this});
    }
    void await_resume() const {
        if (error) std::rethrow_exception(error);
    }
    static bool Poll(void* context) {
        auto& self = *static_cast<PollAwaiter*>(context);
        try {
            return self.source.Ready();
        } catch (...) {
            self.error = std::current_exception();
            return true;
        }
    }
};

struct ConditionSource {
    std::function<bool()> condition;
    bool Ready() const { return !condition || condition(); }
};
struct HandleSource {
    TaskHandle task;
    bool Ready() const { return !task.Running(); }
};
template <class T> struct OperationSource {
    const T* operation;
    bool Ready() const { return operation->IsDone(); }
};
template <class P> struct OperationPointerSource {
    P pointer;
    bool Ready() const { return !pointer || pointer->IsDone(); }
};

// Runs the child at once inside the parent's task; the child's end transfers straight back to the parent.
// The child frame stays owned here (in the parent's frame) so destroying the parent destroys it.
struct ChildAwaiter {
    FrameTaskPromise* parent;
    FrameTask child;
    bool await_ready() const;
    std::coroutine_handle<> await_suspend(std::coroutine_handle<FrameTaskPromise> self);
    void await_resume() const noexcept {}
};

class FrameTaskPromise {
public:
    FrameTask get_return_object() { return FrameTask(std::coroutine_handle<FrameTaskPromise>::from_promise(*this)); }
    // Lazy: nothing runs until the scheduler starts the task (or a parent awaits it).
    std::suspend_always initial_suspend() const noexcept { return {}; }
    auto final_suspend() const noexcept {
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<FrameTaskPromise> self) const noexcept {
                std::coroutine_handle<> parent = self.promise().parent_;
                return parent ? parent : std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        return FinalAwaiter{};
    }
    void return_void() const noexcept {}
    void unhandled_exception() { TaskAccess::Fail(*this, std::current_exception()); }

    TimedAwaiter await_transform(NextFrame) { return {this, {WaitKind::NextFrame}}; }
    TimedAwaiter await_transform(EndOfFrame) { return {this, {WaitKind::EndOfFrame}}; }
    TimedAwaiter await_transform(Seconds s) { return {this, {WaitKind::Seconds, s.seconds}}; }
    TimedAwaiter await_transform(RealSeconds s) { return {this, {WaitKind::RealSeconds, s.seconds}}; }
    PollAwaiter<ConditionSource> await_transform(WaitUntil&& w) { return {this, {std::move(w.condition)}, {}}; }
    PollAwaiter<ConditionSource> await_transform(const WaitUntil& w) { return {this, {w.condition}, {}}; }
    PollAwaiter<HandleSource> await_transform(const TaskHandle& task) { return {this, {task}, {}}; }
    ChildAwaiter await_transform(FrameTask&& child) { return {this, std::move(child)}; }
    template <class T>
    requires AsyncOperation<std::remove_cvref_t<T>> PollAwaiter<OperationSource<std::remove_cvref_t<T>>>
    await_transform(T&& operation) {
        return {this, {&operation}, {}};
    }
    template <class P>
    requires AsyncOperationPointer<std::remove_cvref_t<P>> PollAwaiter<OperationPointerSource<std::remove_cvref_t<P>>>
    await_transform(P&& pointer) {
        return {this, {std::forward<P>(pointer)}, {}};
    }

private:
    friend class lumbera::TaskScheduler;
    friend struct TaskAccess;
    friend struct ChildAwaiter;
    TaskScheduler* scheduler_ = nullptr;
    uint32_t slot_ = 0;
    std::coroutine_handle<> parent_; // set while this frame runs as a child
};

inline bool ChildAwaiter::await_ready() const { return !child.frame_ && !TaskAccess::Stopping(*parent); }

inline std::coroutine_handle<> ChildAwaiter::await_suspend(std::coroutine_handle<FrameTaskPromise> self) {
    if (!child.frame_ || TaskAccess::Stopping(*parent)) return std::noop_coroutine();
    FrameTaskPromise& c = child.frame_.promise();
    c.scheduler_ = parent->scheduler_;
    c.slot_ = parent->slot_;
    c.parent_ = self;
    return child.frame_;
}

} // namespace detail
} // namespace lumbera
