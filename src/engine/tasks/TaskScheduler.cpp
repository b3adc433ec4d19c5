/*
 * Drives coroutine tasks and delayed calls from two phases per frame. Each task sits in a slot of
 * tasks_, paired with a generation number that StopSlot raises, so old handles and queued waits go
 * stale without being searched for. Resume runs a body until it parks or ends, Park queues its
 * next wait, and RunWaiters later checks that wait and resumes the task. User code can call back
 * in from bodies, conditions, destructors, invokes and the error handler, so state is put in order
 * before such code runs, and references into tasks_ are not kept across it.
 */
#include "engine/tasks/TaskScheduler.h"

#include "engine/core/ObjectRegistry.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace lumbera {
namespace {

// Negative and NaN delays count as none.
double Delay(double seconds) { return seconds > 0 ? seconds : 0; }

// Slot 12 with version 3 gives "12:3".
std::string IdText(ObjectId id) { return std::to_string(id.slot) + ":" + std::to_string(id.version); }

std::string ExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Uses the scheduler and slot that Start wrote into the promise, so only a started task can park.
void detail::TaskAccess::Park(FrameTaskPromise& promise, std::coroutine_handle<> resume, const WaitSpec& wait) {
    promise.scheduler_->Park(promise.slot_, resume, wait);
}

// A promise that has no scheduler yet reads as not stopping.
bool detail::TaskAccess::Stopping(const FrameTaskPromise& promise) {
    return promise.scheduler_ && promise.scheduler_->tasks_[promise.slot_].stopped;
}

void detail::TaskAccess::Fail(FrameTaskPromise& promise, std::exception_ptr error) {
    TaskScheduler& s = *promise.scheduler_;
    ObjectId owner = s.tasks_[promise.slot_].owner;
    std::string what = owner.IsNone() ? "Frame task" : "Frame task of object " + IdText(owner);
    s.Report(what + " failed: " + ExceptionText(error));
}

// Handles share ownership of the slot table, so it can outlive the scheduler for as long as a
// handle holds it.
TaskScheduler::TaskScheduler(const Time& time, const ObjectRegistry& registry)
    : time_(time), registry_(registry), slots_(std::make_shared<detail::TaskSlots>()) {}

TaskScheduler::~TaskScheduler() {
    // Set first: destructors run by the stops below may call Start or Invoke, which now return
    // without adding anything, so tasks_ cannot grow during the loop.
    closing_ = true;
    for (uint32_t slot = 0; slot < tasks_.size(); ++slot)
        if (tasks_[slot].root && !tasks_[slot].stopped) StopSlot(slot);
    // Captured state of the dropped calls may run code that calls back in; keep the heap valid meanwhile.
    std::vector<PendingInvoke> dropped = std::move(invokes_);
    invokes_.clear();
}

void TaskScheduler::SetErrorHandler(std::function<void(const std::string&)> handler) {
    errorHandler_ = std::move(handler);
}

void TaskScheduler::Report(const std::string& message) {
    if (!errorHandler_) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    // A copy, so a handler that replaces itself does not destroy the function it runs in.
    auto handler = errorHandler_;
    // Nothing thrown by the handler may escape, since Report is called in the middle of scheduler
    // work.
    try {
        handler(message);
    } catch (...) {
        // A failing error handler has nowhere left to report to.
    }
}

TaskHandle TaskScheduler::Start(FrameTask task, ObjectId owner) {
    if (!task.Valid() || closing_) return {};
    if (!owner.IsNone() && !registry_.Resolve(owner)) {
        Report("Failed to start frame task: owner object " + IdText(owner) + " is not alive");
        return {};
    }
    uint32_t slot = AllocateSlot();
    // The frame leaves the FrameTask here; from now on DestroyFrame is what frees it.
    std::coroutine_handle<detail::FrameTaskPromise> frame = task.Release();
    frame.promise().scheduler_ = this;
    frame.promise().slot_ = slot;
    Task& t = tasks_[slot];
    // Clears whatever wait state the slot's previous task left behind.
    t = Task{};
    t.root = frame;
    t.resumePoint = frame;
    t.owner = owner;
    LinkOwner(slot);
    ++running_;
    // Made before the body runs. If the body ends at once, the slot moves from generation 4 to 5,
    // say, while the handle carries 4 and so reads as finished; built afterwards, it would match a
    // dead task.
    TaskHandle handle(slots_, slot, Generation(slot));
    Resume(slot);
    return handle;
}

void TaskScheduler::Stop(const TaskHandle& task) {
    // A slot number only means something in its own scheduler's table, so handles of another
    // scheduler, and empty ones, are turned away first.
    if (task.slots_.get() != slots_.get() || !task.Running()) return;
    StopSlot(task.slot_);
}

void TaskScheduler::StopOwnedBy(ObjectId owner) {
    if (owner.slot >= ownerHeads_.size() || ownerHeads_[owner.slot] == kNoSlot) return;
    // Stopping runs destructors that may start or stop tasks: take the list first, then stop what is current.
    std::vector<Waiter> victims;
    // The list is keyed by registry slot alone and can mix objects that used the same slot in
    // turn. Comparing the whole id keeps a stop for 7:2 from touching a task of 7:1.
    for (uint32_t s = ownerHeads_[owner.slot]; s != kNoSlot; s = tasks_[s].nextOwned)
        if (tasks_[s].owner == owner) victims.push_back({s, Generation(s)});
    for (const Waiter& v : victims)
        if (IsCurrent(v)) StopSlot(v.slot);
}

// A reused slot keeps its generation, so handles to its earlier tasks stay stale. A new slot grows
// tasks_ and the generation table together, which keeps their indices equal, and may move tasks_,
// ending any Task reference held by a caller.
uint32_t TaskScheduler::AllocateSlot() {
    if (!freeSlots_.empty()) {
        uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    tasks_.emplace_back();
    slots_->generation.push_back(0);
    return uint32_t(tasks_.size() - 1);
}

// Inserts at the head, so StopOwnedBy meets an owner's newest task first. The owner must already
// be set in the slot.
void TaskScheduler::LinkOwner(uint32_t slot) {
    uint32_t ownerSlot = tasks_[slot].owner.slot;
    // With room for 3 heads and owner slot 5, the table grows to 6 and the new entries start as
    // empty lists.
    if (ownerSlot >= ownerHeads_.size()) ownerHeads_.resize(size_t(ownerSlot) + 1, kNoSlot);
    uint32_t head = ownerHeads_[ownerSlot];
    tasks_[slot].prevOwned = kNoSlot;
    tasks_[slot].nextOwned = head;
    if (head != kNoSlot) tasks_[head].prevOwned = slot;
    ownerHeads_[ownerSlot] = slot;
}

// Must run once per started task: the links are cleared at the end, so a second call would take
// the task for the head of its list and drop the others from it.
void TaskScheduler::UnlinkOwner(uint32_t slot) {
    Task& t = tasks_[slot];
    if (t.prevOwned != kNoSlot)
        tasks_[t.prevOwned].nextOwned = t.nextOwned;
    else
        ownerHeads_[t.owner.slot] = t.nextOwned;
    if (t.nextOwned != kNoSlot) tasks_[t.nextOwned].prevOwned = t.prevOwned;
    t.prevOwned = t.nextOwned = kNoSlot;
}

// The executing flag makes a stop during the body only mark the task. Afterwards a marked task is
// destroyed, a finished one goes through StopSlot for its bookkeeping, and any other has parked
// itself.
void TaskScheduler::Resume(uint32_t slot) {
    tasks_[slot].executing = true;
    tasks_[slot].resumePoint.resume();
    // The body may have started tasks: tasks_ can have moved.
    Task& t = tasks_[slot];
    t.executing = false;
    if (t.stopped)
        DestroyFrame(slot);
    else if (t.root.done())
        StopSlot(slot);
}

// The generation, owner list and count are settled before the frame goes, because its destructors
// may look at them. Call it only for a task not yet stopped, or the count would drop twice.
void TaskScheduler::StopSlot(uint32_t slot) {
    ++slots_->generation[slot];
    UnlinkOwner(slot);
    --running_;
    if (tasks_[slot].executing)
        tasks_[slot].stopped = true;
    else
        DestroyFrame(slot);
}

void TaskScheduler::DestroyFrame(uint32_t slot) {
    Task& t = tasks_[slot];
    // Emptying root first marks the slot as free before any destructor runs.
    std::coroutine_handle<> root = std::exchange(t.root, {});
    t.resumePoint = {};
    t.stopped = false;
    freeSlots_.push_back(slot);
    // Last: the frame's destructors may start tasks, which may reuse this slot.
    root.destroy();
}

void TaskScheduler::Park(uint32_t slot, std::coroutine_handle<> resume, const detail::WaitSpec& wait) {
    Task& t = tasks_[slot];
    // Kept even for a stopped task, which then gets no wait: control returns to Resume, and that
    // destroys the frame.
    t.resumePoint = resume;
    if (t.stopped) return;
    using detail::WaitKind;
    const int64_t frame = time_.frameCount;
    t.wait = wait.kind;
    // A wait begun in frame 10 is over in frame 11 at the earliest, even for zero seconds.
    // End-of-frame and poll waits relax this below.
    t.notBeforeFrame = frame + 1;
    switch (wait.kind) {
    case WaitKind::NextFrame:
        break;
    case WaitKind::Seconds:
        // At game time 3.5 a wait of 2 ends at 5.5, and one of -1 at 3.5.
        t.until = time_.time + Delay(wait.seconds);
        break;
    case WaitKind::RealSeconds:
        t.until = time_.realtimeSinceStartup + Delay(wait.seconds);
        break;
    case WaitKind::EndOfFrame:
        // Begun before the end phase of frame 10, the wait ends in that same phase; begun during
        // it, the wait keeps frame 11.
        if (!inEndPhase_) t.notBeforeFrame = frame;
        endWaits_.push_back({slot, Generation(slot)});
        return;
    case WaitKind::Poll:
        // Outside the frame phase a condition may be checked in the current frame already; inside,
        // it has to wait for the next one.
        if (!inFramePhase_) t.notBeforeFrame = frame;
        t.poll = wait.poll;
        t.pollContext = wait.context;
        break;
    }
    frameWaits_.push_back({slot, Generation(slot)});
}

bool TaskScheduler::OwnerAlive(const Task& t) const { return t.owner.IsNone() || registry_.Resolve(t.owner); }

// The frame gate comes first, so a condition is not called too early. The caller must look at
// stopped afterwards, as the condition may have set it.
bool TaskScheduler::WaitOver(uint32_t slot) {
    using detail::WaitKind;
    Task& t = tasks_[slot];
    if (time_.frameCount < t.notBeforeFrame) return false;
    switch (t.wait) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
        return true;
    case WaitKind::Seconds:
        return time_.time >= t.until;
    case WaitKind::RealSeconds:
        return time_.realtimeSinceStartup >= t.until;
    case WaitKind::Poll:
        break;
    }
    // The condition is user code that may stop this very task; its frame must outlive the call.
    t.executing = true;
    bool over = t.poll(t.pollContext);
    // Looked up afresh, since the condition may have started tasks and moved tasks_.
    tasks_[slot].executing = false;
    return over;
}

void TaskScheduler::RunWaiters(std::vector<Waiter>& pending, std::vector<Waiter>& batch) {
    // Waits begun while this runs go to the fresh pending list: they are the next pass's.
    batch.swap(pending);
    for (size_t i = 0; i < batch.size(); ++i) {
        const Waiter w = batch[i];
        // The task was stopped after it queued, and the slot may by now hold another one.
        if (!IsCurrent(w)) continue;
        // Covers an owner that went away without StopOwnedBy being called for it.
        if (!OwnerAlive(tasks_[w.slot])) {
            StopSlot(w.slot);
            continue;
        }
        bool over = WaitOver(w.slot);
        // The condition stopped its own task. StopSlot only marked it while it was executing, so
        // the frame is destroyed here.
        if (tasks_[w.slot].stopped) {
            DestroyFrame(w.slot);
            continue;
        }
        if (over)
            Resume(w.slot);
        else
            pending.push_back(w);
    }
    batch.clear();
}

void TaskScheduler::RunFramePhase() {
    if (inFramePhase_) return;
    FlagScope phase(inFramePhase_);
    // Taken before the tasks run, so calls they make are held back too: with 8 as the next number,
    // only calls 0 to 7 can run in this pass.
    const uint64_t madeBefore = nextInvokeSequence_;
    RunWaiters(frameWaits_, frameBatch_);
    RunDueInvokes(madeBefore);
}

void TaskScheduler::RunEndOfFramePhase() {
    if (inEndPhase_) return;
    FlagScope phase(inEndPhase_);
    RunWaiters(endWaits_, endBatch_);
}

namespace {
// Heap order: the earliest due first, then the first made.
template <class T> bool Later(const T& a, const T& b) {
    // The standard heap functions put the greatest element in front, so ordering by "later" brings
    // up the earliest.
    return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
}
} // namespace

// The owner is not checked here, only when the call comes due. An empty fn is ignored.
void TaskScheduler::Invoke(ObjectId owner, std::function<void()> fn, double seconds) {
    if (!fn || closing_) return;
    invokes_.push_back({time_.time + Delay(seconds), nextInvokeSequence_++, owner, std::move(fn)});
    std::push_heap(invokes_.begin(), invokes_.end(), Later<PendingInvoke>);
}

void TaskScheduler::CancelInvokes(ObjectId owner) {
    auto owned = [owner](const PendingInvoke& p) { return p.owner == owner; };
    if (std::none_of(invokes_.begin(), invokes_.end(), owned)) return;
    // Partitioning breaks the heap order, hence the rebuild below. Equal due times still run in
    // the order made, since the sequence number decides between them.
    auto kept = std::partition(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& p) { return !owned(p); });
    // Destroyed after the heap is whole again: their captures may call back in.
    std::vector<PendingInvoke> dropped(std::make_move_iterator(kept), std::make_move_iterator(invokes_.end()));
    invokes_.erase(kept, invokes_.end());
    std::make_heap(invokes_.begin(), invokes_.end(), Later<PendingInvoke>);
}

void TaskScheduler::RunDueInvokes(uint64_t madeBefore) {
    while (!invokes_.empty()) {
        const PendingInvoke& next = invokes_.front();
        // Stopping at a call made in this pass holds back no older due call: a new call is due now
        // or later, and at equal times the older number comes first.
        if (next.due > time_.time || next.sequence >= madeBefore) break;
        std::pop_heap(invokes_.begin(), invokes_.end(), Later<PendingInvoke>);
        // Moved out of the heap before it runs, because fn may add or cancel invokes and so
        // rearrange the vector.
        PendingInvoke call = std::move(invokes_.back());
        invokes_.pop_back();
        // A call whose owner is gone is dropped without a report.
        if (!call.owner.IsNone() && !registry_.Resolve(call.owner)) continue;
        // One failing call is reported and the remaining due calls still run.
        try {
            call.fn();
        } catch (...) {
            std::string what = call.owner.IsNone() ? "Invoke" : "Invoke on object " + IdText(call.owner);
            Report(what + " failed: " + ExceptionText(std::current_exception()));
        }
    }
}

} // namespace lumbera
