#include "script/binding/ScriptTask.h"

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/tasks/TaskScheduler.h"
#include "script/binding/Binding.h"

namespace lumbera {

ScriptTask::ScriptTask(FrameTask task) : state_(std::make_shared<State>()) { state_->task = std::move(task); }

bool ScriptTask::Run(Engine& engine, Component* owner) {
    if (!state_ || state_->started) return false;
    if (owner && (owner->IsDestroyed() || !owner->IsActiveAndEnabled())) return false;
    state_->started = true;
    FrameTask task = std::move(state_->task);
    state_->handle = owner ? owner->StartTask(std::move(task)) : engine.Tasks().Start(std::move(task), ObjectId{});
    return true;
}

void ScriptTask::Stop(Engine& engine) {
    if (IsRunning()) engine.Tasks().Stop(state_->handle);
}

namespace script {
// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace script_task {

bool RunTask(ScriptTask& task, Engine& engine, Component* owner) { return task.Run(engine, owner); }
void StopTask(ScriptTask& task, Engine& engine) { task.Stop(engine); }
std::string TaskText(const ScriptTask& task) {
    return task.IsDone() ? "FrameTask (done)" : task.IsRunning() ? "FrameTask (running)" : "FrameTask (not run)";
}

} // namespace script_task

void RegisterScriptTask(lua_State* L) {
    using namespace script_task;
    Class<ScriptTask>(L, "FrameTask")
        .Method<&RunTask>("Run")
        .Method<&StopTask>("Stop")
        .Property<&ScriptTask::IsDone>("isDone")
        .Property<&ScriptTask::IsRunning>("isRunning")
        .Property<&ScriptTask::Started>("started")
        .Meta<&TaskText>("__tostring");
}

} // namespace script
} // namespace lumbera
