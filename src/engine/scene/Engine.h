#pragma once

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/ObjectRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Workers.h"
#include "engine/scene/Asset.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace lumbera {

class TaskScheduler;

// Process and screen settings that content and the root component set.
struct AppSettings {
    int targetFrameRate = 30;
    int sleepTimeout = 0; // -1: the screen never sleeps
};

// Where a frame system runs in the frame step: Input after the queued events (before starts and per-frame
// calls), Late after the late per-frame calls, BeforeDraw at the very end of the step, after the deferred
// destroys, when the scene stands as it will be drawn. Animation after the frame tasks and before the late
// per-frame calls, so late calls see the posed scene.
enum class FramePhase { Input, Late, BeforeDraw, Animation };

// One world: scene, registry, clocks, main-thread queue, log, random source, the services it is wired to, its
// workers and the per-engine singletons. The app makes one per process; each test makes its own.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread that was made last and still lives ("the running engine"); null when none
    // lives. Engines may end in any order.
    static Engine* Current();
    // Current(), for callers that cannot go on without one: throws std::logic_error when none lives.
    static Engine& Running();

    ObjectRegistry& Registry() { return registry_; }
    const ObjectRegistry& Registry() const { return registry_; }
    ComponentRegistry& ComponentTypes() { return componentTypes_; }
    Log& GetLog() { return log_; }
    Random& GetRandom() { return random_; }
    MainThreadQueue& Queue() { return queue_; }
    TaskScheduler& Tasks() { return *tasks_; }
    const Time& GetTime() const { return time_; }
    void SetTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    AppSettings& Settings() { return settings_; }

    // The backends and records the app (or a test) wired in.
    Services& GetServices() { return services_; }
    const Services& GetServices() const { return services_; }

    // The engine's workers: set once at start (the one before, if any, is shut down first). GetWorkers
    // throws MissingServiceError when none were set.
    void SetWorkers(std::unique_ptr<Workers> workers);
    Workers& GetWorkers();
    // Runs work on the workers, then `then` on the main thread through the queue. Work that raises is
    // reported on the main thread under `name`, and `then` still runs. Work touches only what it captures;
    // when the engine ends first, work not started is dropped and `then` never runs.
    void RunInBackground(std::function<void()> work, MainThreadQueue::Event then, const char* name);

    // Scene.
    // Null (and a log line) under a parent that is already destroyed.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    // By "/"-separated path from a root object (a leading "/" is allowed); null when absent.
    SceneObject* Find(std::string_view path) const;
    // The first root object of that name, or any object of that name when deep.
    SceneObject* FindByName(std::string_view name) const;
    Component* FindComponent(const TypeInfo& type, bool activeOnly) const;
    template <class T> T* FindComponent(bool activeOnly = true) const {
        return static_cast<T*>(FindComponent(T::StaticType(), activeOnly));
    }

    // Assets: owned by the engine until destroyed.
    template <class T, class... Args> T* CreateAsset(Args&&... args) {
        auto asset = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* raw = asset.get();
        assets_.emplace(raw->Id(), std::move(asset));
        return raw;
    }
    size_t AssetCount() const { return assets_.size(); }

    // Destroy takes effect at the end of the frame; the object stays alive until then.
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    // Deep copy with components; references that point inside the copied tree point at the copies.
    // Null (and a log line) when a component type cannot be copied.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

    // One frame of the documented order, with realDelta seconds of real time since the last frame.
    void Step(double realDelta);
    // Runs the events waiting in the main-thread queue now (between frames, on the main thread). Each one
    // runs on its own: one that raises is reported (after its name) like a hook, and the others still run.
    void DeliverQueuedEvents();
    // Application notifications.
    void SetFocus(bool focus);
    // The quit sequence: every component's quit moment, then the whole scene is destroyed.
    void Quit();
    bool HasQuit() const { return quitDone_; }
    void RequestQuit(int exitCode) {
        quitRequested_ = true;
        exitCode_ = exitCode;
    }
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    // A pass of an upper layer (pointer input, tweens, layout) run once per frame in its phase, in the order
    // added, as an engine hook (one that throws is reported and the others run). Removing one is safe from
    // inside any system.
    uint64_t AddFrameSystem(FramePhase phase, std::string name, std::function<void()> run);
    void RemoveFrameSystem(uint64_t id);

    // Grows whenever a placement anywhere changes (a transform's fields, a UI rectangle's, a parent), so
    // cached layouts know when to work again.
    uint64_t PlacementGeneration() const { return placementGeneration_; }
    void PlacementChanged() { ++placementGeneration_; }

    // Delivers a host message to the components of the scene object of that name; false when no one took it.
    bool SendMessage(std::string_view objectName, std::string_view method, const std::string& text);

    // Runs one engine hook: an exception ends the hook, is logged (after the hook's name), and goes to the
    // uncaught-error handler.
    template <class F> void RunHook(const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportUncaught(std::string(what) + ": " + e.what());
        }
    }
    void ReportUncaught(std::string_view message);
    void SetUncaughtErrorHandler(std::function<void(const std::string&)> handler) {
        uncaughtHandler_ = std::move(handler);
    }

    // Per-engine singletons ("Instance" of the managers): made on first use, with the engine when T takes
    // one (T(Engine&)), destroyed with the engine in reverse order of creation. What the app wires in is no
    // singleton: it is read from GetServices(), which reports what is missing.
    template <class T> T& Singleton() {
        static_assert(!ServiceRecord<T>, "a record the app wires in is read from GetServices()");
        if (T* found = FindSingleton<T>()) return *found;
        std::shared_ptr<T> holder;
        if constexpr (std::is_constructible_v<T, Engine&>)
            holder = std::make_shared<T>(*this);
        else
            holder = std::make_shared<T>();
        T& ref = *holder;
        const std::size_t slot = SingletonSlot<T>();
        if (singletonsBySlot_.size() <= slot) singletonsBySlot_.resize(slot + 1, nullptr);
        singletonsBySlot_[slot] = &ref;
        singletons_.push_back({slot, std::move(holder)});
        return ref;
    }
    template <class T> T* FindSingleton() const {
        const std::size_t slot = SingletonSlot<T>();
        return slot < singletonsBySlot_.size() ? static_cast<T*>(singletonsBySlot_[slot]) : nullptr;
    }
    // Slot for a component singleton's recorded instance.
    template <class T> Ref<T>& ComponentSingletonSlot() { return Singleton<ComponentSlot<T>>().ref; }

private:
    template <class T> struct ComponentSlot { Ref<T> ref; };
    friend class SceneObject;
    friend class Component;
    friend class TreeBuilder;

    void ComponentAttached(Component& c);
    void ApplyActivation(SceneObject& root, bool nowActive);
    void SetComponentEnabledState(Component& c, bool on);
    void DestroyNow(Object& object);
    void DestroyTree(SceneObject& object);
    // Disable, destroy moment, tasks and invokes dropped, out of the per-frame list.
    void RetireComponent(Component& c);
    void ForEachComponent(const std::function<void(Component&)>& fn);
    void RunStarts();
    void RunFixedSteps();
    void CompactComponents();
    void FreeDead();

    ObjectRegistry registry_;
    ComponentRegistry componentTypes_;
    Log log_;
    Random random_;
    MainThreadQueue queue_;
    Services services_;
    std::unique_ptr<Workers> workers_;
    std::unique_ptr<TaskScheduler> tasks_;
    Time time_;
    AppSettings settings_;
    double fixedAccumulator_ = 0;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    // Every live component in creation order; destroyed ones become null until the end of the frame.
    std::vector<Component*> components_;
    bool componentsDirty_ = false;
    std::vector<ObjectId> pendingDestroy_;
    // Destroyed objects whose memory goes at the end of the step: one may be destroyed from inside its own
    // callback, which is still running.
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::unordered_map<ObjectId, std::unique_ptr<Asset>> assets_;
    std::vector<std::unique_ptr<Asset>> deadAssets_;
    int stepDepth_ = 0;

    // Singletons are found by a small number per type (the same in every engine), which managers ask for
    // many times a frame; they are kept in the order they were made, for destroying them in reverse.
    static std::size_t NewSingletonSlot();
    template <class T> static std::size_t SingletonSlot() {
        static const std::size_t slot = NewSingletonSlot();
        return slot;
    }
    struct SingletonEntry {
        std::size_t slot;
        std::shared_ptr<void> holder;
    };
    std::vector<SingletonEntry> singletons_;
    std::vector<void*> singletonsBySlot_;

    struct FrameSystem {
        uint64_t id;
        FramePhase phase;
        std::string name;
        std::function<void()> run;
        bool removed = false;
    };
    void RunFrameSystems(FramePhase phase);
    // A deque: systems added from inside a system do not move the one running.
    std::deque<FrameSystem> frameSystems_;
    int frameSystemDepth_ = 0;
    uint64_t nextFrameSystemId_ = 0;
    uint64_t placementGeneration_ = 1;

    std::function<void(const std::string&)> uncaughtHandler_;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    int exitCode_ = 0;
};

} // namespace lumbera
