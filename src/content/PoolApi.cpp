/*
 * Gives scripts the object pool as a table of static functions, with the pooled-object component
 * nested in it as `PoolGameObj`. The small adapters turn script references into the plain pointers
 * the pool takes and fill in an omitted argument; the other entries bind the pool's functions
 * directly.
 */
#include "content/PoolApi.h"

#include "content/GameObjectPool.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"

#include <optional>

namespace lumbera {

namespace {

using script::Class;

// Nil or destroyed sources and objects come in as absent: the pool logs or ignores them.
void NewPool(Engine& engine, const std::string& sign, Ref<Object> forCopy, int32_t maxCount, bool destroyCopyObj) {
    GameObjectPool::NewPool(engine, sign, forCopy.Get(), maxCount, destroyCopyObj);
}
SceneObject* Dequeue(Engine& engine, const std::string& sign, std::optional<float> recoveryTime) {
    // A script may leave the recovery time out; the pool then receives 0.
    return GameObjectPool::Dequeue(engine, sign, recoveryTime.value_or(0));
}
void EnqueueObj(Ref<PoolGameObj> obj) { GameObjectPool::Enqueue(obj.Get()); }
void EnqueueGo(Engine& engine, Ref<SceneObject> go) { GameObjectPool::Enqueue(engine, go.Get()); }

// An empty type that gives the script class something to stand on, as every entry bound to it is a
// static function.
struct GameObjectPoolApi {};

} // namespace

void RegisterPoolScriptApi(lua_State* L) {
    using P = PoolGameObj;
    // `m_isDequeue` and `m_cor` are bound through getters without a setter, because their values
    // have to change together with the parking and the timer. `m_cor` shows a script whether the
    // return is running, not the task handle.
    auto obj = Class<P>(L, "")
                   .Field<&P::PoolSign>("PoolSign")
                   .Field<&P::m_delayRecoveryTime>("m_delayRecoveryTime")
                   .Field<&P::m_needRecovery>("m_needRecovery")
                   .Property<&P::IsDequeue>("m_isDequeue")
                   .Property<&P::RecoveryRunning>("m_cor")
                   .Method<&P::DoRecovery>("DoRecovery")
                   .Method<&P::_Recovery>("_Recovery");
    using G = GameObjectPool;
    Class<GameObjectPoolApi>(L, "GameObjectPool")
        .Static<&NewPool>("NewPool")
        .Static<&G::ResetMaxCount>("ResetMaxCount")
        .Static<&G::AliveCount>("AliveCount")
        .Static<&G::HasPool>("HasPool")
        .Static<&G::PoolObjCount>("PoolObjCount")
        .Static<&Dequeue>("Dequeue")
        .Static<&EnqueueObj, &EnqueueGo>("Enqueue")
        .Static<&G::ClearCache>("ClearCache")
        .Static<&G::ClearAll>("ClearAll")
        .Nest("PoolGameObj", obj);
}

} // namespace lumbera
