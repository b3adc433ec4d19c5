#pragma once

#include "engine/core/ObjectId.h"
#include "engine/tasks/FrameTask.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {

struct Time;
class ObjectRegistry;

// Steps the engine's frame tasks and delayed calls from the frame loop.
//
// A task belongs to an owner object (none: the engine). It is only resumed while its owner's id still
// resolves; the engine stops a component's tasks itself when it is disabled or destroyed (StopOwnedBy).
//
// Ordering within a frame: RunFramePhase resumes the tasks whose wait is over, in the order they began to
// wait, then runs the due invokes; RunEndOfFramePhase resumes the end-of-frame waits. Neither phase takes a
// wait begun, or an invoke made, during that same pass: those are the next pass's at the earliest. A phase
// called from inside its own pass does nothing.
//
// Stopping destroys the task's coroutine frames (its locals' destructors run), children included. A task that
// stops itself (directly or through its owner) reads as not running at once, runs on to its next co_await and
// is destroyed there.
class TaskScheduler {
public:
    TaskScheduler(const Time& time, const ObjectRegistry& registry);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task at once up to its first wait. An empty task, or an owner that is not a live object
    // (reported), gives a handle that is not running.
    TaskHandle Start(FrameTask task, ObjectId owner);
    void Stop(const TaskHandle& task);
    void StopOwnedBy(ObjectId owner);

    // fn runs in the first frame phase where game time >= now + seconds, if the owner's id still resolves
    // then (active or not; none: always). Calls due at the same time run in the order they were made.
    void Invoke(ObjectId owner, std::function<void()> fn, double seconds);
    void CancelInvokes(ObjectId owner);

    // Frame-step phases.
    void RunFramePhase();      // next-frame, seconds, real seconds, task and async waits; due invokes
    void RunEndOfFramePhase(); // end-of-frame waits

    size_t RunningCount() const { return running_; }
    size_t PendingInvokeCount() const { return invokes_.size(); }
    // Gets one line per failure: a task or invoke that threw, or a task that could not start. The default
    // writes to stderr.
    void SetErrorHandler(std::function<void(const std::string&)> handler);

private:
    friend struct detail::TaskAccess;
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    struct Task {
        std::coroutine_handle<> root;        // null while the slot is free
        std::coroutine_handle<> resumePoint; // the innermost suspended coroutine of the task
        ObjectId owner;
        uint32_t prevOwned = kNoSlot; // list of the tasks whose owner has the same registry slot
        uint32_t nextOwned = kNoSlot;
        detail::WaitKind wait = detail::WaitKind::NextFrame;
        bool executing = false;
        bool stopped = false; // stopped while executing: destroyed when it next suspends
        int64_t notBeforeFrame = 0;
        double until = 0;
        bool (*poll)(void*) = nullptr;
        void* pollContext = nullptr;
    };
    struct Waiter {
        uint32_t slot;
        uint32_t generation;
    };
    struct PendingInvoke {
        double due;
        uint64_t sequence;
        ObjectId owner;
        std::function<void()> fn;
    };

    uint32_t Generation(uint32_t slot) const { return slots_->generation[slot]; }
    bool IsCurrent(const Waiter& w) const { return Generation(w.slot) == w.generation; }
    bool OwnerAlive(const Task& t) const;
    bool WaitOver(uint32_t slot);

    uint32_t AllocateSlot();
    void LinkOwner(uint32_t slot);
    void UnlinkOwner(uint32_t slot);
    void Resume(uint32_t slot);
    // Ends the task for handles and owner lists; destroys its frame unless it is running right now.
    void StopSlot(uint32_t slot);
    void DestroyFrame(uint32_t slot);
    void Park(uint32_t slot, std::coroutine_handle<> resume, const detail::WaitSpec& wait);
    void RunWaiters(std::vector<Waiter>& pending, std::vector<Waiter>& batch);
    void RunDueInvokes(uint64_t madeBefore);
    void Report(const std::string& message);

    const Time& time_;
    const ObjectRegistry& registry_;
    std::shared_ptr<detail::TaskSlots> slots_;
    std::vector<Task> tasks_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> ownerHeads_; // by owner registry slot: first task of the list, or kNoSlot
    size_t running_ = 0;

    // Waits not yet taken by a phase, and the batch the phase in progress works through.
    std::vector<Waiter> frameWaits_, frameBatch_;
    std::vector<Waiter> endWaits_, endBatch_;
    bool inFramePhase_ = false;
    bool inEndPhase_ = false;
    bool closing_ = false;

    std::vector<PendingInvoke> invokes_; // min-heap on (due, sequence)
    uint64_t nextInvokeSequence_ = 0;

    std::function<void(const std::string&)> errorHandler_;
};

} // namespace lumbera
