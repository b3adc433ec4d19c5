#pragma once

#include "content/PoolGameObj.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace lumbera {

class Engine;
class Object;
class SceneObject;

// Reuses scene objects by the text key (sign) of their pool instead of copying and destroying them again and
// again. Each engine has its own pools (GameObjectPool::Pools of engine.Singleton).
//
// Bound: an object given back is destroyed instead of parked when m_maxCount < m_ObjAlive + parked, counting
// the returning object as still taken. So with m_maxCount 2 and three objects taken, the first one given back is
// destroyed (2 < 3 + 0) and the next two are parked (2 < 2 + 0 and 2 < 1 + 1 are false).
class GameObjectPool {
public:
    using PoolGameObj = lumbera::PoolGameObj;

    struct PoolData {
        std::string m_sign;
        Ref<Object> m_forCopy;                // a template or a scene object
        std::deque<Ref<PoolGameObj>> m_cache; // parked, oldest first
        int32_t m_ObjAlive = 0;               // taken and not yet given back
        int32_t m_maxCount = 0;
        bool m_destroySource = false;
        uint64_t record = 0; // tells this registration from an earlier one of the same sign

        // Parked objects that are still there (drops the ones destroyed while parked).
        int32_t ParkedCount();
    };

    // m_poolCache: sign (exact) -> pool.
    struct Pools {
        std::map<std::string, PoolData, std::less<>> m_poolCache;
        uint64_t lastRecord = 0;
    };

    GameObjectPool() = delete;

    // Registers the pool, replacing one of the same sign (whose parked objects are left as they are). An absent
    // forCopy, or one that is neither a template nor a scene object, is logged and registers nothing.
    static void NewPool(Engine& engine, const std::string& sign, Object* forCopy, int32_t maxCount,
                        bool destroyCopyObj);
    static void ResetMaxCount(Engine& engine, const std::string& sign, int32_t maxCount);
    static int32_t AliveCount(Engine& engine, const std::string& sign);
    static bool HasPool(Engine& engine, const std::string& sign);
    // Parked + taken.
    static int32_t PoolObjCount(Engine& engine, const std::string& sign);
    // The oldest parked object (inactive: the caller activates it) or a new copy of the source (active as the
    // source is); with recoveryTime > 0 it comes back by itself that long after it is active. Null for an
    // unregistered sign, or (logged) when the source is gone and nothing is parked.
    static SceneObject* Dequeue(Engine& engine, const std::string& sign, float recoveryTime);
    // Gives go back now; an object that is not currently taken is left alone, and one that never came from a
    // pool is destroyed. Null does nothing.
    static void Enqueue(Engine& engine, SceneObject* go);
    // Gives the object of obj back now, when it is taken; otherwise (parked already, or never taken) nothing, so
    // no object ever stands twice in a pool.
    static void Enqueue(PoolGameObj* obj);
    // Destroys the parked objects (and the source when the pool was told to) and unregisters the sign. Taken
    // objects are destroyed when they are given back.
    static void ClearCache(Engine& engine, const std::string& sign);
    static void ClearAll(Engine& engine);

private:
    friend class lumbera::PoolGameObj;
    // The last step of a return: parks obj in its pool, or destroys its object when the pool is full, gone or
    // not the record that handed it out.
    static void ParkOrDestroy(PoolGameObj& obj);
    static void Clear(Engine& engine, PoolData& pool);
    static PoolData* Find(Engine& engine, const std::string& sign);
};

} // namespace lumbera
