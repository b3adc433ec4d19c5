// The asynchronous half of the resource manager: opens that run as frame tasks and the in-flight table.
#include "content/BundleNames.h"
#include "content/ResourceMgr.h"
#include "content/ResourceMgrInFlight.h"
#include "engine/scene/Engine.h"

namespace lumbera {

// This task's entry in the in-flight table, from before the dependencies until the bundle is known. Leaving
// the scope (also when the task is stopped half-way) takes the entry out and releases the waiters.
class ResourceMgr::InFlightEntry {
public:
    InFlightEntry(ResourceMgr& mgr, const std::string& name) : mgr_(mgr), open_(std::make_shared<InFlightOpen>()) {
        open_->name = name;
        mgr_.m_bundlesRequestCache[name] = open_;
    }
    ~InFlightEntry() {
        if (!open_->done) open_->abandoned = true;
        Finish({});
    }
    InFlightEntry(const InFlightEntry&) = delete;
    InFlightEntry& operator=(const InFlightEntry&) = delete;

    InFlightOpen* operator->() const { return open_.get(); }
    InFlightOpen* Get() const { return open_.get(); }

    void Finish(Ref<ResourceBundle> result) {
        if (open_->done) return;
        open_->result = result;
        open_->done = true;
        auto it = mgr_.m_bundlesRequestCache.find(open_->name);
        if (it != mgr_.m_bundlesRequestCache.end() && it->second == open_) mgr_.m_bundlesRequestCache.erase(it);
    }

private:
    ResourceMgr& mgr_;
    std::shared_ptr<InFlightOpen> open_;
};

std::optional<std::string> ResourceMgr::AsyncCycle(const InFlightOpen* requester, const std::string& dep) const {
    if (!requester) return std::nullopt;
    std::string cycle;
    std::string next = WithBundleExtension(dep);
    // Each open waits for at most one other, so the waits form chains; a chain from dep that leads back to the
    // requester is the cycle. The bound only guards against a table that changed under the walk.
    for (size_t steps = 0; steps <= m_bundlesRequestCache.size(); ++steps) {
        auto it = m_bundlesRequestCache.find(next);
        if (it == m_bundlesRequestCache.end()) return std::nullopt;
        cycle += "'" + next + "' -> ";
        if (it->second.get() == requester) return cycle + "'" + WithBundleExtension(dep) + "'";
        if (it->second->waitingFor.empty()) return std::nullopt;
        next = it->second->waitingFor;
    }
    return std::nullopt;
}

FrameTask ResourceMgr::LoadAssetBundleAsync(std::string abname, BundleCallback callback) {
    return OpenAsync(std::move(abname), std::move(callback), nullptr);
}

FrameTask ResourceMgr::OpenAsync(std::string abnameIn, BundleCallback callback, Ref<ResourceBundle>* out) {
    const std::string abname = WithBundleExtension(abnameIn);
    Ref<ResourceBundle> result;
    for (;;) {
        if (ResourceBundle* cached = CachedBundle(abname)) {
            result = cached;
            break;
        }
        if (Unopenable(abname)) break;
        if (!ABManifest) ReadManifest();
        if (auto it = m_bundlesRequestCache.find(abname); it != m_bundlesRequestCache.end()) {
            std::shared_ptr<InFlightOpen> earlier = it->second;
            co_await earlier;
            if (earlier->abandoned) continue;
            result = earlier->result;
        } else {
            InFlightEntry entry(*this, abname);
            co_await DependenciesAsync(abname, entry.Get());
            if (ResourceBundle* cached = CachedBundle(abname)) {
                result = cached; // a synchronous open got there while the dependencies loaded
            } else if (std::optional<std::string> path = FileToOpen(abname); !path) {
                // no file (warned about), or one that failed before: the result is nothing
            } else if (ResourceBundle* shared = ShareOpenFile(abname, *path)) {
                result = shared; // the file is open under another name
            } else {
                std::shared_ptr<BundleOpenRequest> request = ResourceBundle::OpenAsync(*engine_, *path, abname);
                entry->fileOpen = request;
                co_await request;
                ResourceBundle* opened = request->Result();
                if (opened && opened->IsOpen()) { // not closed by an unload since a synchronous open shared it
                    result = opened;
                    AddToBundleCache(abname, opened);
                }
                if (!opened) RememberUnopenable(abname);
            }
            entry.Finish(result);
        }
        break;
    }
    if (out) *out = result;
    if (callback) callback(result.Get());
}

FrameTask ResourceMgr::LoadDependenciesAsync(std::string name) { return DependenciesAsync(std::move(name), nullptr); }

FrameTask ResourceMgr::DependenciesAsync(std::string name, InFlightOpen* requester) {
    std::optional<std::vector<std::string>> deps = DependencyList(name);
    if (!deps) co_return;
    for (const std::string& dep : *deps) {
        if (auto cycle = AsyncCycle(requester, dep)) {
            WarnCycle(name, dep, *cycle);
            continue;
        }
        if (requester) requester->waitingFor = WithBundleExtension(dep);
        co_await OpenAsync(dep, BundleCallback{}, nullptr);
        if (requester) requester->waitingFor.clear();
    }
}

FrameTask ResourceMgr::LoadAssetAsync(std::string abname, std::string assetname, const TypeInfo& type,
                                      ObjectCallback callback) {
    if (!callback) co_return;
    std::string key;
    MakeFoldedObjectKey(key, abname, assetname);
    if (Asset* hit = CacheHit(key, type)) {
        callback(hit);
        co_return;
    }
    const std::string folded = key.substr(0, abname.size());
    Ref<ResourceBundle> bundle;
    co_await OpenAsync(folded, BundleCallback{}, &bundle);
    ResourceBundle* open = bundle.Get();
    callback(open ? LoadFromBundle(*open, key, assetname, type) : LoadBuiltin(folded, type));
}

FrameTask ResourceMgr::LoadUObjectAsync(std::string abname, std::string assetname, ObjectCallback callback) {
    co_await LoadAssetAsync(std::move(abname), std::move(assetname), Asset::StaticType(), std::move(callback));
}

} // namespace lumbera
