#pragma once

// Interface sketch: the frame-task helper owns this file and FrameTask.h and may refine them, keeping these
// members.
#include "engine/FrameTask.h"
#include "engine/ObjectId.h"

#include <functional>
#include <memory>
#include <string>

namespace lumbera {

struct Time;
class ObjectRegistry;

class TaskScheduler {
public:
    TaskScheduler(const Time& time, const ObjectRegistry& registry);
    ~TaskScheduler();

    // Runs the task at once up to its first wait; owned by owner (none: the engine).
    TaskHandle Start(FrameTask task, ObjectId owner);
    void Stop(const TaskHandle& task);
    void StopOwnedBy(ObjectId owner);
    // fn runs after seconds of game time while the owner is registered, active or not.
    void Invoke(ObjectId owner, std::function<void()> fn, double seconds);
    void CancelInvokes(ObjectId owner);

    // Frame-step phases.
    void RunFramePhase();      // next-frame, seconds, real seconds, task and async waits; due invokes
    void RunEndOfFramePhase(); // end-of-frame waits

    size_t RunningCount() const;
    // A task that throws ends; the message goes here.
    void SetErrorHandler(std::function<void(const std::string&)> handler);
};

} // namespace lumbera
