#pragma once

#include "engine/tasks/FrameTask.h"

#include <memory>

struct lua_State;

namespace lumbera {

class Component;
class Engine;

// A frame task handed to a script. Nothing of it runs until the script runs it (`task:Run()`); copies share
// the one task, so a script can keep it and ask `task.isDone` later. It is also an operation C++ tasks can
// co_await (done once it has run to its end or was stopped).
class ScriptTask {
public:
    ScriptTask() = default;
    explicit ScriptTask(FrameTask task);

    // Starts the task, owned by the engine, or by `owner` (it then stops with that component). False when it
    // was run before, or when the owner cannot run tasks now (inactive or destroyed): the task is kept and a
    // later Run may start it.
    bool Run(Engine& engine, Component* owner = nullptr);
    // Stops a running task (its callbacks are not called); does nothing otherwise.
    void Stop(Engine& engine);

    bool Started() const { return state_ && state_->started; }
    bool IsRunning() const { return state_ && state_->handle.Running(); }
    // Run and no longer running: finished or stopped.
    bool IsDone() const { return Started() && !IsRunning(); }

private:
    struct State {
        FrameTask task;
        TaskHandle handle;
        bool started = false;
    };
    std::shared_ptr<State> state_;
};

namespace script {
// The script class "FrameTask": Run([owner]), Stop(), isDone, isRunning, started. Registering it again
// (several folders hand out tasks) changes nothing.
void RegisterScriptTask(lua_State* L);
} // namespace script

} // namespace lumbera
