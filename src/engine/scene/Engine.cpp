/*
 * Owns the object trees, assets, tasks and singletons, and drives them frame by frame. Step
 * delivers queued events, starts waiting components, runs fixed steps, updates, tasks and late
 * updates, then carries out the destroys requested so far. Destruction has two stages: objects are
 * first told and marked, then moved to dead lists that are freed only when no step is running, so
 * code further up the call stack keeps valid memory. Stepping components sit in one flat list
 * whose slots are set to null on destruction and closed up later, which keeps indices valid during
 * a walk.
 */
#include "engine/scene/Engine.h"

#include "engine/scene/BuiltinComponents.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TreeBuilder.h"
#include "engine/tasks/TaskScheduler.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace lumbera {

namespace {
// The engines alive on this thread, oldest first.
thread_local std::vector<Engine*> t_liveEngines;

// Components may add or destroy components while being told something; callers walk a snapshot.
std::vector<Ref<Component>> ComponentRefs(const SceneObject& object) {
    std::vector<Ref<Component>> refs;
    refs.reserve(object.Components().size());
    for (const auto& c : object.Components()) refs.emplace_back(c.get());
    return refs;
}

} // namespace

std::size_t Engine::NewSingletonSlot() {
    // Atomic because one counter serves the engines of all threads; each call returns a number not
    // given before.
    static std::atomic<std::size_t> next{0};
    return next++;
}

Engine::Engine() : tasks_(std::make_unique<TaskScheduler>(time_, registry_)) {
    t_liveEngines.push_back(this);
    // Errors from tasks take the same route as other uncaught errors: the log, then the handler if
    // one is set.
    tasks_->SetErrorHandler([this](const std::string& message) { ReportUncaught(message); });
    RegisterBuiltinComponents(componentTypes_);
}

Engine::~Engine() {
    // Background work first: nothing started from here on, what runs has ended, so no result arrives late.
    if (workers_) workers_->Shutdown();
    // Every tree is retired while all roots still exist; the memory goes only with the clear
    // below.
    for (auto& root : roots_) DestroyTree(*root);
    roots_.clear();
    FreeDead();
    components_.clear();
    // Retiring components calls into the scheduler, so it must outlive the trees.
    tasks_.reset();
    assets_.clear();
    while (!singletons_.empty()) {
        // Out of reach first: a singleton's destructor that looks for itself or a later one finds nothing.
        SingletonEntry last = std::move(singletons_.back());
        singletons_.pop_back();
        singletonsBySlot_[last.slot] = nullptr;
    }
    // Engines need not die in the order they were made, so this one is searched for from the
    // newest end. The base() of the following reverse iterator points at the element found.
    auto it = std::find(t_liveEngines.rbegin(), t_liveEngines.rend(), this);
    if (it != t_liveEngines.rend()) t_liveEngines.erase(std::next(it).base());
}

// The newest engine still alive on the calling thread; an engine made on another thread is not
// seen here.
Engine* Engine::Current() { return t_liveEngines.empty() ? nullptr : t_liveEngines.back(); }

Engine& Engine::Running() {
    if (Engine* engine = Current()) return *engine;
    throw std::logic_error("No engine is running on this thread");
}

void Engine::SetWorkers(std::unique_ptr<Workers> workers) {
    // The old workers end before they are replaced, so two sets never serve one engine at once.
    if (workers_) workers_->Shutdown();
    workers_ = std::move(workers);
}

Workers& Engine::GetWorkers() {
    if (!workers_) throw MissingServiceError("worker pool");
    return *workers_;
}

void Engine::RunInBackground(std::function<void()> work, MainThreadQueue::Event then, const char* name) {
    // The job holds the queue, not the engine: the engine shuts its workers down before the queue goes.
    GetWorkers().Post([queue = &queue_, work = std::move(work), then = std::move(then), name]() mutable {
        std::string failure;
        try {
            work();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        // Raised again on the main thread, where the queue reports it under the name.
        if (!failure.empty()) queue->Post([failure] { throw std::runtime_error(failure); }, name);
        // Posted after a failure as well, so the follow-up has to cope with work that did not
        // finish.
        queue->Post(std::move(then), name);
    });
}

void Engine::DeliverQueuedEvents() {
    queue_.Drain([this](std::string_view name, std::string_view error) {
        ReportUncaught(std::string(name) + ": " + std::string(error));
    });
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    // A destroyed parent's tree is freed at the end of the frame, while the engine would still step the new
    // object's components.
    if (parent && parent->IsDestroyed()) {
        log_.Error("Failed to create '" + name + "': the parent '" + parent->Name() + "' is destroyed");
        return nullptr;
    }
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    // Moving the unique_ptr into the list leaves the object where it is, so this pointer stays
    // valid for the caller.
    SceneObject* raw = object.get();
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    return raw;
}

// Takes a path such as "/UI/Panel": the leading slash is dropped, "UI" is matched against the
// roots and "Panel" is looked up below. Several roots may share a name, so a root without the rest
// of the path does not end the search. Inactive objects are found too.
SceneObject* Engine::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->IsDestroyed() || root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Walks depth first in tree order. Roots and children are pushed last to first so that the first
// one is popped first; a destroyed object is skipped with everything below it.
SceneObject* Engine::FindByName(std::string_view name) const {
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->IsDestroyed()) continue;
        if (o->Name() == name) return o;
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    return nullptr;
}

Component* Engine::FindComponent(const TypeInfo& type, bool activeOnly) const {
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Skipping an inactive object skips its subtree as well, so testing ActiveSelf on the way
        // down amounts to being active in the hierarchy.
        if (o->IsDestroyed() || (activeOnly && !o->ActiveSelf())) continue;
        for (const auto& c : o->Components())
            if (!c->IsDestroyed() && c->Type().IsA(type) && (!activeOnly || c->Enabled())) return c.get();
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    return nullptr;
}

void Engine::ComponentAttached(Component& c) {
    if (c.Steps()) {
        // The slot is taken before Awake runs, so a component that destroys itself there can clear
        // its own entry.
        c.stepIndex_ = components_.size();
        components_.push_back(&c);
    }
    RunHook("Awake", [&] { c.Awake(); });
    // Checked after Awake, which may have destroyed or disabled the component or deactivated its
    // object.
    if (!c.IsDestroyed() && c.Enabled() && c.GetSceneObject().ActiveInHierarchy()) SetComponentEnabledState(c, true);
}

void Engine::SetComponentEnabledState(Component& c, bool on) {
    // Keeps OnEnable and OnDisable strictly alternating. A destroyed component is never enabled,
    // but it can still be disabled.
    if (on == c.enableNotified_ || (on && c.IsDestroyed())) return;
    // Set before the hook, so a nested call for the same state returns at once instead of sending
    // it twice.
    c.enableNotified_ = on;
    if (on) {
        RunHook("OnEnable", [&] { c.OnEnable(); });
    } else {
        // Tasks stop before OnDisable, and since the flag is already off, StartTask refuses new
        // ones from inside it.
        tasks_->StopOwnedBy(c.Id());
        RunHook("OnDisable", [&] { c.OnDisable(); });
    }
}

// Spreads a change of activity through a subtree, the object's own components before its children.
// The hooks may destroy, move or switch off anything, so both levels walk snapshots of references
// and check again before each step.
void Engine::ApplyActivation(SceneObject& object, bool nowActive) {
    Ref<SceneObject> self(&object);
    std::vector<Ref<Component>> comps = ComponentRefs(object);
    for (auto& ref : comps)
        if (Component* c = ref.Get()) SetComponentEnabledState(*c, nowActive && c->Enabled());
    // A hook may have destroyed the object, and its children must not be read after that.
    if (!self.Alive()) return;
    std::vector<Ref<SceneObject>> children;
    // A child that is inactive itself is passed over below with its whole subtree, since its
    // components are off either way.
    for (size_t i = 0; i < object.ChildCount(); ++i) children.emplace_back(object.Child(i));
    for (auto& ref : children)
        if (SceneObject* child = ref.Get(); child && child->ActiveSelf() && child->Parent() == &object)
            ApplyActivation(*child, nowActive);
}

// Only queues the request; Step carries it out near the end of the frame. The pending flag keeps a
// second request from queueing the object twice.
void Engine::Destroy(Object* object) {
    if (!object || object->destroyed_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    // The id is stored, not the pointer, because DestroyImmediate may take the object before the
    // queue is worked off.
    pendingDestroy_.push_back(object->Id());
}

// A pending object is accepted here; the queued id is then passed over when its turn comes.
void Engine::DestroyImmediate(Object* object) {
    if (!object || object->destroyed_) return;
    DestroyNow(*object);
}

void Engine::RetireComponent(Component& c) {
    // Sends OnDisable only if OnEnable went out, so a component that was never enabled gets just
    // OnDestroy.
    SetComponentEnabledState(c, false);
    RunHook("OnDestroy", [&] { c.OnDestroy(); });
    tasks_->StopOwnedBy(c.Id());
    // Invokes keep running while a component is disabled, so they need cancelling here, after
    // OnDestroy had its last chance to add one.
    tasks_->CancelInvokes(c.Id());
    c.destroyed_ = true;
    // A component that takes no part in stepping keeps the largest possible index and fails this
    // test.
    if (c.stepIndex_ < components_.size()) {
        // The slot is emptied, not erased, because a loop in Step may be walking the list by index
        // right now.
        components_[c.stepIndex_] = nullptr;
        componentsDirty_ = true;
    }
}

// Retires an object's components, then its children, without freeing any memory. The mark is set
// first, so a hook that destroys the same object again ends at the check above it.
void Engine::DestroyTree(SceneObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    for (auto& comp : object.components_)
        if (!comp->destroyed_) RetireComponent(*comp);
    for (size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
}

void Engine::DestroyNow(Object& object) {
    if (auto* so = Cast<SceneObject>(&object)) {
        DestroyTree(*so);
        // Ownership sits in the parent's child list, or in the roots for an object without a
        // parent; it moves from there to the dead list.
        auto& list = so->parent_ ? so->parent_->children_ : roots_;
        auto it = std::find_if(list.begin(), list.end(), [so](const auto& p) { return p.get() == so; });
        if (it != list.end()) {
            deadObjects_.push_back(std::move(*it));
            list.erase(it);
        }
        // During a step the memory stays, since the caller may be a method of the very object
        // being destroyed; Step frees it at its end.
        if (stepDepth_ == 0) FreeDead();
        return;
    }
    if (auto* asset = Cast<Asset>(&object)) {
        asset->destroyed_ = true;
        if (auto it = assets_.find(asset->Id()); it != assets_.end()) {
            deadAssets_.push_back(std::move(it->second));
            assets_.erase(it);
        }
        if (stepDepth_ == 0) FreeDead();
        return;
    }
    auto* c = Cast<Component>(&object);
    if (!c) return;
    SceneObject& owner = c->GetSceneObject();
    // Every object needs its transform for as long as it lives, so only destroying the object
    // removes it.
    if (c == static_cast<Component*>(&owner.GetTransform())) {
        log_.Warning("Cannot destroy the transform of '" + owner.Name() + "': destroy the object instead");
        // The request was refused, so the transform must not stay marked as waiting for
        // destruction.
        c->destroyPending_ = false;
        return;
    }
    RetireComponent(*c);
    auto& comps = owner.components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        deadComponents_.push_back(std::move(*it));
        comps.erase(it);
    }
    if (stepDepth_ == 0) FreeDead();
}

void Engine::FreeDead() {
    // Freeing may run destructors that destroy more; loop until nothing is left.
    while (!deadObjects_.empty() || !deadComponents_.empty() || !deadAssets_.empty()) {
        // The lists move into locals that are freed as each pass ends, so a destructor that adds
        // to the members does not change a list being torn down.
        auto objects = std::move(deadObjects_);
        auto comps = std::move(deadComponents_);
        auto assets = std::move(deadAssets_);
        deadObjects_.clear();
        deadComponents_.clear();
        deadAssets_.clear();
    }
}

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    // Copy the tree outside the scene, then the field values, with references that point inside the tree
    // pointed at the copies; only then does the copy enter the scene.
    TreeBuilder builder(*this);
    // Maps the ids of original objects and components to those of their copies.
    std::unordered_map<ObjectId, ObjectId> remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::string failure;
    auto copy = [&](auto& self, const SceneObject& src, SceneObject* dstParent) -> void {
        SceneObject* dst = builder.AddObject(src.Name(), dstParent, src.ActiveSelf(), src.Layer());
        remap[src.Id()] = dst->Id();
        for (const auto& comp : src.Components()) {
            if (comp->IsDestroyed()) continue;
            const ComponentType* type = componentTypes_.Find(comp->Type());
            if (!type) {
                // Only the first unregistered type is kept for the message; the walk goes on, but
                // its result is thrown away.
                if (failure.empty())
                    failure = std::string("component type '") + comp->Type().name + "' is not registered";
                continue;
            }
            Component* made = builder.AddComponent(*dst, *type);
            // Written directly, not through SetEnabled, which would send hooks while the copy is
            // still being built.
            made->enabled_ = comp->enabled_;
            remap[comp->Id()] = made->Id();
            pairs.emplace_back(comp.get(), made);
        }
        for (size_t i = 0; i < src.ChildCount(); ++i)
            if (const SceneObject* child = src.Child(i); !child->IsDestroyed()) self(self, *child, dst);
    };
    copy(copy, original, nullptr);
    if (!failure.empty()) {
        log_.Error("Failed to instantiate '" + original.Name() + "': " + failure);
        return nullptr; // the copy never reached the scene
    }
    auto mapRef = [&](ObjectRefValue r) {
        auto it = remap.find(r.id);
        // An id outside the copied tree is kept: a reference to a child leads to the child's copy,
        // one to a shared material stays on that material.
        return it == remap.end() ? r : ObjectRefValue{it->second};
    };
    // A second pass is needed because a field may point at an object that was copied later than
    // its holder.
    for (auto& [src, dst] : pairs) {
        for (const FieldDescriptor& f : componentTypes_.Find(src->Type())->fields) {
            // The value is a copy, so redirecting its references leaves the original component as
            // it was.
            FieldValue v = f.get(*src);
            if (auto* r = std::get_if<ObjectRefValue>(&v)) *r = mapRef(*r);
            if (auto* list = std::get_if<std::vector<ObjectRefValue>>(&v))
                for (auto& r : *list) r = mapRef(r);
            if (auto* info = std::get_if<RendererInfoValue>(&v)) info->renderer = mapRef(info->renderer);
            if (auto* infos = std::get_if<std::vector<RendererInfoValue>>(&v))
                for (auto& i : *infos) i.renderer = mapRef(i.renderer);
            if (auto* calls = std::get_if<std::vector<PersistentCall>>(&v)) {
                for (auto& c : *calls) {
                    c.target = mapRef(c.target);
                    c.objectArgument = mapRef(c.objectArgument);
                }
            }
            f.set(*dst, v);
        }
    }
    return builder.Finish(parent);
}

void Engine::Step(double realDelta) {
    // A clock that runs backwards counts as no time passing, so game time never shrinks through
    // it.
    if (realDelta < 0) realDelta = 0;
    // While this is above zero, destroyed objects keep their memory; it is a count, so a nested
    // step does not free what the outer one still uses.
    ++stepDepth_;
    time_.unscaledDeltaTime = realDelta;
    // With a time scale of 0.5, a real delta of 0.02 moves game time by 0.01 while the unscaled
    // times move by 0.02.
    time_.deltaTime = realDelta * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += realDelta;
    time_.realtimeSinceStartup += realDelta;
    ++time_.frameCount;

    DeliverQueuedEvents();
    RunFrameSystems(FramePhase::Input);
    // Components waiting to start do so before their first fixed step too; those enabled by a fixed step
    // start before the per-frame calls.
    RunStarts();
    RunFixedSteps();
    RunStarts();
    // The length is read before the loop, so components added by an Update are left for later
    // walks.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Checked per component at its turn, since an earlier Update may have disabled it or
        // emptied its slot.
        if (c && c->started_ && c->enableNotified_) RunHook("Update", [&] { c->Update(); });
    }
    RunHook("frame tasks", [&] { tasks_->RunFramePhase(); });
    RunFrameSystems(FramePhase::Animation);
    // Read again, because updates and tasks may have added components since.
    n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableNotified_) RunHook("LateUpdate", [&] { c->LateUpdate(); });
    }
    RunFrameSystems(FramePhase::Late);
    RunHook("end-of-frame tasks", [&] { tasks_->RunEndOfFramePhase(); });
    // Destroys requested by OnDestroy handlers are carried out in the same pass.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectId> batch;
        // Swapped out so that requests made by the hooks below collect in a fresh list and not in
        // the one being walked; the outer loop repeats until none are left.
        batch.swap(pendingDestroy_);
        for (ObjectId id : batch)
            if (Object* o = registry_.Resolve(id); o && !o->destroyed_) DestroyNow(*o);
    }
    // The walks of this step are over, so slots may move now.
    CompactComponents();
    RunFrameSystems(FramePhase::BeforeDraw);
    --stepDepth_;
    if (stepDepth_ == 0) FreeDead();
}

uint64_t Engine::AddFrameSystem(FramePhase phase, std::string name, std::function<void()> run) {
    frameSystems_.push_back({++nextFrameSystemId_, phase, std::move(name), std::move(run)});
    return nextFrameSystemId_;
}

void Engine::RemoveFrameSystem(uint64_t id) {
    // Only marked: it may be the one running; RunFrameSystems drops it once no system runs.
    for (FrameSystem& s : frameSystems_)
        if (s.id == id) s.removed = true;
}

void Engine::RunFrameSystems(FramePhase phase) {
    // Systems added meanwhile run from the next frame on.
    ++frameSystemDepth_;
    const size_t n = frameSystems_.size();
    for (size_t i = 0; i < n; ++i) {
        FrameSystem& s = frameSystems_[i];
        if (s.phase == phase && !s.removed) RunHook(s.name.c_str(), s.run);
    }
    // Entries are erased only when the outermost run ends, since erasing earlier would shift the
    // indices of a run still in progress.
    if (--frameSystemDepth_ == 0) std::erase_if(frameSystems_, [](const FrameSystem& s) { return s.removed; });
}

// Turns uneven frame times into whole fixed steps and carries the rest over: a delta of 0.05 with
// steps of 0.02 runs two steps and leaves 0.01 for the next frame.
void Engine::RunFixedSteps() {
    fixedAccumulator_ += time_.deltaTime;
    // The small margin lets a step run when rounding leaves the sum a hair short. A fixed step of
    // zero or less would never use up the time, so it runs nothing.
    while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        size_t n = components_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->enableNotified_) RunHook("FixedUpdate", [&] { c->FixedUpdate(); });
        }
    }
}

void Engine::RunStarts() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->enableNotified_) {
            // Set before the hook, so Start is sent once even if the hook fails or leads back
            // here.
            c->started_ = true;
            RunHook("Start", [&] { c->Start(); });
        }
    }
}

// Closes the gaps left by destroyed components and keeps the order: A, null, B becomes A, B, with
// B's index going from 2 to 1.
void Engine::CompactComponents() {
    if (!componentsDirty_) return;
    size_t out = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->stepIndex_ = out;
        // The write position never passes the read position, so no entry is overwritten before it
        // was read.
        components_[out++] = c;
    }
    components_.resize(out);
    componentsDirty_ = false;
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn) {
    // References are collected first, so fn may destroy components; those gone by their turn are
    // skipped.
    std::vector<Ref<Component>> all;
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->Components()) all.emplace_back(c.get());
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    // Creation order, which is id order within one engine only roughly; use the step list order where known.
    std::stable_sort(all.begin(), all.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        // Components that do not step share the largest index, so they come last, and the stable
        // sort leaves them in tree order.
        return a.Get()->stepIndex_ < b.Get()->stepIndex_;
    });
    for (auto& ref : all)
        if (Component* c = ref.Get()) fn(*c);
}

void Engine::SetFocus(bool focus) {
    ForEachComponent([&](Component& c) {
        // Only components that are active and enabled hear of a focus change, unlike quitting,
        // which reaches disabled ones too.
        if (c.enableNotified_) RunHook("OnApplicationFocus", [&] { c.OnApplicationFocus(focus); });
    });
}

void Engine::Quit() {
    if (quitDone_) return;
    // All components hear of the quit while every tree is still intact; destruction begins only
    // afterwards.
    ForEachComponent([&](Component& c) { RunHook("OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
    for (auto& root : roots_) DestroyTree(*root);
    // Moved to the dead list, not freed outright, because Quit may be called from inside a step.
    for (auto& root : roots_) deadObjects_.push_back(std::move(root));
    roots_.clear();
    CompactComponents();
    if (stepDepth_ == 0) FreeDead();
    quitDone_ = true;
}

// Goes to the first object of that name in tree order, and to that one only, even if none of its
// components handles the message.
bool Engine::SendMessage(std::string_view objectName, std::string_view method, const std::string& text) {
    SceneObject* target = FindByName(objectName);
    if (!target) return false;
    std::vector<Ref<Component>> comps = ComponentRefs(*target);
    // Each component gets the message, even after another has handled it: OnMessage stands left of
    // the || and so is called every time.
    bool handled = false;
    for (auto& ref : comps)
        if (Component* c = ref.Get()) RunHook("message", [&] { handled = c->OnMessage(method, text) || handled; });
    return handled;
}

void Engine::ReportUncaught(std::string_view message) {
    // The message already says where (a script error carries its file, line and traceback).
    std::string line(message);
    // Logged before the handler is called, so the message is on record whatever the handler does.
    log_.Error(line);
    if (uncaughtHandler_) uncaughtHandler_(line);
}

} // namespace lumbera
