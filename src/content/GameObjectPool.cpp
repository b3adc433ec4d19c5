/*
 * Hands out scene objects from pools found by sign and takes them back for reuse. Dequeue takes a
 * parked object or copies the source, stamps it with the pool's record and counts it as taken; a
 * return passes through PoolGameObj and ends in ParkOrDestroy, which parks or destroys it and
 * lowers the count. The pools live in the engine's Pools singleton, so a sign must be registered
 * with NewPool before objects can be taken.
 */
#include "content/GameObjectPool.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/template/ObjectTemplate.h"

#include <algorithm>

namespace lumbera {

namespace {

// Alive and staying so: an object whose destroy is pending is gone at the end of the frame.
bool Usable(const Ref<PoolGameObj>& obj) {
    return obj && !obj->IsDestroyPending() && !obj->GetSceneObject().IsDestroyPending();
}

// The message starts as scripts know it; a why, when given, follows in brackets.
void LogNoObject(Engine& engine, const std::string& sign, const std::string& why = {}) {
    engine.GetLog().Error("Pool error no object:" + sign + (why.empty() ? "" : " (" + why + ")"));
}

// Null when instantiation fails; NewPool admits only these two kinds of source, so the last return
// is just a fallback.
SceneObject* CopyOf(Engine& engine, Object& source) {
    if (auto* t = Cast<ObjectTemplate>(&source)) return t->Instantiate();
    if (auto* o = Cast<SceneObject>(&source)) return engine.Instantiate(*o);
    return nullptr;
}

} // namespace

// Not a plain getter: it removes dead entries from m_cache, so every entry left when it returns is
// usable.
int32_t GameObjectPool::PoolData::ParkedCount() {
    std::erase_if(m_cache, [](const Ref<PoolGameObj>& obj) { return !Usable(obj); });
    return static_cast<int32_t>(m_cache.size());
}

// The pointer leads into a map node: adding other signs leaves it valid, erasing this sign does
// not.
GameObjectPool::PoolData* GameObjectPool::Find(Engine& engine, const std::string& sign) {
    auto& cache = engine.Singleton<Pools>().m_poolCache;
    auto it = cache.find(sign);
    return it == cache.end() ? nullptr : &it->second;
}

void GameObjectPool::NewPool(Engine& engine, const std::string& sign, Object* forCopy, int32_t maxCount,
                             bool destroyCopyObj) {
    if (!forCopy || forCopy->IsDestroyed()) return LogNoObject(engine, sign);
    if (!forCopy->Is<ObjectTemplate>() && !forCopy->Is<SceneObject>())
        return LogNoObject(engine, sign,
                           "the source is a " + std::string(forCopy->Type().name) +
                               ", neither a template nor a scene object");
    Pools& pools = engine.Singleton<Pools>();
    PoolData pool;
    pool.m_sign = sign;
    pool.m_forCopy = Ref<Object>(forCopy);
    pool.m_maxCount = maxCount;
    pool.m_destroySource = destroyCopyObj;
    // Records start at 1 and clearing the pools does not reset the counter, so a sign registered
    // again never gets the number of its earlier pool.
    pool.record = ++pools.lastRecord;
    // Replacing a pool resets its taken count to 0 and drops its references to parked objects
    // without destroying them.
    pools.m_poolCache.insert_or_assign(sign, std::move(pool));
}

void GameObjectPool::ResetMaxCount(Engine& engine, const std::string& sign, int32_t maxCount) {
    if (PoolData* pool = Find(engine, sign)) pool->m_maxCount = maxCount;
}

int32_t GameObjectPool::AliveCount(Engine& engine, const std::string& sign) {
    PoolData* pool = Find(engine, sign);
    return pool ? pool->m_ObjAlive : 0;
}

bool GameObjectPool::HasPool(Engine& engine, const std::string& sign) { return Find(engine, sign) != nullptr; }

int32_t GameObjectPool::PoolObjCount(Engine& engine, const std::string& sign) {
    PoolData* pool = Find(engine, sign);
    return pool ? pool->ParkedCount() + pool->m_ObjAlive : 0;
}

SceneObject* GameObjectPool::Dequeue(Engine& engine, const std::string& sign, float recoveryTime) {
    PoolData* pool = Find(engine, sign);
    if (!pool) return nullptr;
    PoolGameObj* obj = nullptr;
    // ParkedCount has just dropped the dead entries, so the front one can be used without a null
    // check.
    if (pool->ParkedCount() > 0) {
        obj = pool->m_cache.front().Get();
        pool->m_cache.pop_front();
    } else {
        Object* source = pool->m_forCopy.Get();
        if (!source || source->IsDestroyPending()) {
            LogNoObject(engine, sign, "its source object was destroyed");
            return nullptr;
        }
        SceneObject* copy = CopyOf(engine, *source);
        if (!copy) return nullptr; // the engine logged why
        // A source may already carry the component, and its copy then has one too; adding another
        // would leave two on the object.
        obj = copy->GetComponent<PoolGameObj>();
        if (!obj) obj = copy->AddComponent<PoolGameObj>();
        // A source that is itself a pooled object hands its state to the copy: the copy starts afresh.
        obj->StopRecovery();
        obj->m_needRecovery = false;
        obj->m_delayRecoveryTime = 0;
        obj->PoolSign = sign;
    }
    // ParkOrDestroy compares this stamp with the record of the pool then registered under the
    // sign.
    obj->poolRecord_ = pool->record;
    obj->m_isDequeue = true;
    ++pool->m_ObjAlive;
    if (recoveryTime > 0) obj->DoRecovery(recoveryTime);
    return &obj->GetSceneObject();
}

void GameObjectPool::Enqueue(Engine& engine, SceneObject* go) {
    if (!go || go->IsDestroyed()) return;
    if (auto* obj = go->GetComponent<PoolGameObj>())
        obj->DoRecovery(0);
    else
        engine.Destroy(go);
}

// Unlike the overload for scene objects, this calls _Recovery directly, without going through
// DoRecovery.
void GameObjectPool::Enqueue(PoolGameObj* obj) {
    if (obj && !obj->IsDestroyed()) obj->_Recovery();
}

void GameObjectPool::ParkOrDestroy(PoolGameObj& obj) {
    SceneObject& go = obj.GetSceneObject();
    if (obj.IsDestroyed() || go.IsDestroyed()) return;
    Engine& engine = obj.GetEngine();
    PoolData* pool = Find(engine, obj.PoolSign);
    // If "fx" was cleared and registered again, its record went from, say, 1 to 2. An object
    // stamped 1 is destroyed here, and the new pool's m_ObjAlive stays untouched, as it never
    // counted that object.
    if (!pool || pool->record != obj.poolRecord_) {
        engine.Destroy(&go);
        return;
    }
    if (pool->m_maxCount < pool->m_ObjAlive + pool->ParkedCount()) {
        engine.Destroy(&go);
    } else {
        go.SetActive(false);
        pool->m_cache.emplace_back(&obj);
    }
    // Lowered only after the test above, which counts the returning object as taken. Both branches
    // need it, since a destroyed object is no longer taken either.
    --pool->m_ObjAlive;
}

// Empties the pool but leaves its map entry, which the callers remove; this lets ClearAll loop
// over the map without erasing during the iteration.
void GameObjectPool::Clear(Engine& engine, PoolData& pool) {
    for (const Ref<PoolGameObj>& obj : pool.m_cache)
        if (obj) engine.Destroy(&obj->GetSceneObject());
    pool.m_cache.clear();
    // A source the pool was not told to destroy is only let go, and stays with its owner.
    if (Object* source = pool.m_forCopy.Get(); source && pool.m_destroySource) engine.Destroy(source);
    pool.m_forCopy = {};
}

void GameObjectPool::ClearCache(Engine& engine, const std::string& sign) {
    auto& cache = engine.Singleton<Pools>().m_poolCache;
    auto it = cache.find(sign);
    if (it == cache.end()) return;
    Clear(engine, it->second);
    cache.erase(it);
}

void GameObjectPool::ClearAll(Engine& engine) {
    auto& cache = engine.Singleton<Pools>().m_poolCache;
    for (auto& [sign, pool] : cache) Clear(engine, pool);
    cache.clear();
}

} // namespace lumbera
