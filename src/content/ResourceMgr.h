#pragma once

#include "content/BuiltinFallbacks.h"
#include "core/Singletion.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/ResourceBundle.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {

class Engine;
class SceneObject;
struct OtherBundleAssets;
class Sprite;
class Texture;

// The one place content comes from: bundle files (the download folder first, then the package's data
// folder), opened once with their dependencies before them and kept in caches, and the objects loaded from
// them; the built-in resources stand in when a bundle cannot be opened. Main thread only.
//
// Names: asset loads fold the bundle name to lower case ("UI/Login" and "ui/login" share the cache entry
// "ui/login:Login" and the bundle opened as "ui/login"); bundle opens, unloads and the white list take names
// exactly as given. A bundle's file is found without regard to case, so LoadAssetBundle("UI/Login") opens
// ui/login and caches it as "UI/Login"; a bundle already open from that file is shared, not opened again.
// Failures never throw: they show as an absent result (and a log line where the cause is ours to tell).
//
// A bundle that cannot be opened (no file: one warning; a damaged one: the open's error) is not looked for
// again until ReInit; the built-in resources that stand in for it are looked up once, and an asset missing
// from an open bundle is warned about once, so a load retried every frame neither floods the log nor
// rescans folders.
//
// Asynchronous members return a FrameTask that does nothing until it is started; its callback runs once, on
// the main thread, when the task reaches its end (never inside the start when a bundle file has to be read).
//
// Two cases the loaders have to decide for themselves:
// - Dependency cycles in the manifest. A bundle counts as being opened from the moment its open starts, before
//   its dependencies: a synchronous open keeps a stack of the bundles it is opening, an asynchronous open
//   has its entry in the in-flight table and records which bundle it is waiting for. A dependency whose open
//   would wait, directly or through other waiting opens, for the bundle that needs it is a cycle: it is
//   skipped with one warning naming the cycle, and the bundles of the cycle still open.
// - Two asynchronous opens of one bundle. The first enters the in-flight table before it loads the
//   dependencies, so a second one that starts while the first is still loading dependencies waits for the
//   first and gets its bundle; the file is opened once. A synchronous open meanwhile opens the file itself when
//   the asynchronous one has not reached the file yet, and the asynchronous one then takes the cached bundle.
class ResourceMgr : public Singletion<ResourceMgr> {
public:
    using ObjectCallback = std::function<void(Asset*)>;
    using BundleCallback = std::function<void(ResourceBundle*)>;

    explicit ResourceMgr(Engine& engine);
    ~ResourceMgr();
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;

    // The engine's manager; Instance() is the running engine's (Engine::Current()).
    using Singletion<ResourceMgr>::Instance;

    Engine& GetEngine() const { return *engine_; }

    // The manifest of all bundles; absent until the first open or LoadABManifest reads it.
    Ref<BundleManifest> ABManifest;
    // Active variant names, most preferred first. Empty unless set.
    std::vector<std::string> m_Variants;

    // The download folder, ending with "/".
    static std::string DataPath(Engine& engine);
    std::string DataPath() const { return DataPath(*engine_); }
    // The file for a bundle name: in the download folder when it exists there, else in the package's data
    // folder (an absolute name is used as it is). In each folder the exact name comes first, then the file
    // that matches it without case.
    std::string GetAssetBundlePath(std::string_view abname) const;

    // After content was replaced: forgets which bundles could not be opened, the built-in stand-ins and the
    // missing-asset warnings, and reads the manifest bundle again; the caches stay.
    void ReInit();
    // Opens the manifest bundle, keeps its manifest, closes the bundle; the manifest stays as it was when the
    // bundle cannot be opened.
    void LoadABManifest();

    void AddWhiteBundle(const std::string& bundleName);
    bool HasWhiteBundle(std::string_view bundleName) const;
    void RemoveWhiteBundle(std::string_view bundleName);

    // Closes every cached bundle that is not white-listed (every one with the flag), keeping the objects
    // loaded from them.
    void UnloadBundleCache(bool unloadWhiteList);
    // Closes one cached bundle; with the flag the objects loaded from it are destroyed too (also those in
    // the object cache, whose entries then read as gone).
    void UnloadBundle(std::string_view abname, bool unloadAllLoadedObjects);

    // Synchronous loads.
    template <class T> T* LoadAsset(std::string_view abname, std::string_view assetname) {
        return static_cast<T*>(LoadAsset(abname, assetname, T::StaticType()));
    }
    Asset* LoadAsset(std::string_view abname, std::string_view assetname, const TypeInfo& type);
    // LoadAsset for a caller with a stand-in of its own (the shell's built-in windows): a bundle that neither
    // folder has is no warning, the built-in resources are still asked.
    template <class T> T* LoadAssetIfPresent(std::string_view abname, std::string_view assetname) {
        return static_cast<T*>(LoadAssetIfPresent(abname, assetname, T::StaticType()));
    }
    Asset* LoadAssetIfPresent(std::string_view abname, std::string_view assetname, const TypeInfo& type);
    Asset* LoadUObject(std::string_view abname, std::string_view assetname);
    Texture* LoadTexture(std::string_view abname, std::string_view assetname);
    Sprite* LoadSprite(std::string_view abname, std::string_view assetname);
    // A new instance of the template (the cached template itself never enters the scene); null when absent.
    SceneObject* LoadGameObject(std::string_view abname, std::string_view assetname);
    // Every asset of the type in the bundle, else every built-in resource of the type under the path; not cached.
    template <class T> std::vector<T*> LoadAllAssets(std::string_view abname) {
        std::vector<T*> out;
        for (Asset* a : LoadAllAssets(abname, T::StaticType())) out.push_back(static_cast<T*>(a));
        return out;
    }
    std::vector<Asset*> LoadAllAssets(std::string_view abname, const TypeInfo& type);
    std::vector<Sprite*> LoadAllSprites(std::string_view abname);

    // The downloaded file DataPath + txtPath + fileExtens as UTF-8 text, else the built-in text at txtPath.
    std::optional<std::string> LoadText(std::string_view txtPath, std::string_view fileExtens) const;
    // Part of the script API and deliberately without effect: scripts get no way to write arbitrary files.
    void SaveTextFile(std::string_view text, std::string_view filePath) const;

    // Opens a bundle with its dependencies (cached: at once); null when the file is missing or unreadable.
    ResourceBundle* LoadAssetBundle(std::string_view abname);
    // Opens the manifest's dependencies of a bundle, in the manifest's order.
    void LoadDependencies(std::string_view name);
    // The variant of the bundle that m_Variants prefers; the name itself when it has no variant.
    std::string RemapVariantName(std::string_view assetBundleName) const;

    // Asynchronous loads.
    FrameTask LoadAssetBundleAsync(std::string abname, BundleCallback callback);
    // Opens the dependencies one after another.
    FrameTask LoadDependenciesAsync(std::string name);
    // Without a callback nothing is loaded.
    template <class T>
    FrameTask LoadAssetAsync(std::string abname, std::string assetname, std::function<void(T*)> callback) {
        ObjectCallback erased;
        if (callback) erased = [callback = std::move(callback)](Asset* a) { callback(static_cast<T*>(a)); };
        return LoadAssetAsync(std::move(abname), std::move(assetname), T::StaticType(), std::move(erased));
    }
    FrameTask LoadAssetAsync(std::string abname, std::string assetname, const TypeInfo& type, ObjectCallback callback);
    FrameTask LoadUObjectAsync(std::string abname, std::string assetname, ObjectCallback callback);

    // What the caches hold, for tools and tests.
    Asset* CachedObject(std::string_view key) const;
    bool HasCachedObject(std::string_view key) const;
    ResourceBundle* CachedBundle(std::string_view abname) const;
    bool IsInFlight(std::string_view abname) const;
    size_t CachedBundleCount() const { return m_bundlesCache.size(); }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V> using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
    struct InFlightOpen;
    class InFlightEntry;
    class OpeningScope;

    // Cached, alive, of the type and not about to be destroyed; null otherwise.
    Asset* CacheHit(std::string_view key, const TypeInfo& type) const;
    // Loads from an open bundle and caches it under key unless the key is taken.
    Asset* LoadFromBundle(ResourceBundle& bundle, const std::string& key, std::string_view assetname,
                          const TypeInfo& type);
    Asset* LoadBuiltin(std::string_view path, const TypeInfo& type);
    // The dependencies to open for name, remapped; null when the manifest is absent (the error is logged).
    std::optional<std::vector<std::string>> DependencyList(std::string_view name) const;
    // A synchronous open of dep from inside the open of the bundles on the stack: the cycle it would close.
    std::optional<std::string> SyncCycle(const std::string& dep) const;
    // An asynchronous open for `requester` waiting on dep's in-flight open: the cycle it would close.
    std::optional<std::string> AsyncCycle(const InFlightOpen* requester, const std::string& dep) const;
    void WarnCycle(std::string_view bundle, const std::string& dep, const std::string& cycle) const;
    void AddToBundleCache(const std::string& name, ResourceBundle* bundle);
    // Closes a cached bundle and drops every name it is cached under.
    void CloseCached(ResourceBundle& bundle, bool destroyLoaded);

    // The file a bundle name stands for; nullopt when neither folder has it.
    std::optional<std::string> FindBundleFile(std::string_view abname) const;
    // The file to open for abname; nullopt when the name is remembered as one that cannot be opened, or when
    // neither folder has it (then after one warning, and remembered).
    std::optional<std::string> FileToOpen(const std::string& abname);
    // A cached bundle open from that file, now cached as abname too; null when there is none.
    ResourceBundle* ShareOpenFile(const std::string& abname, const std::string& path);
    // Opens the file; a failure (its error logged) is remembered.
    ResourceBundle* OpenBundleFile(const std::string& abname, const std::string& path);
    // LoadABManifest unless the manifest bundle is remembered as one that cannot be opened.
    void ReadManifest();
    // Bundles that could not be opened, by folded name, until ReInit.
    bool Unopenable(std::string_view abname) const;
    void RememberUnopenable(std::string_view abname);
    // Once per bundle and asset: the asset is not in the bundle, or not of that type.
    void WarnMissingAsset(const ResourceBundle& bundle, const std::string& key, std::string_view assetname,
                          const TypeInfo& type);

    // LoadAssetBundleAsync, also handing the bundle to the caller's frame through out.
    FrameTask OpenAsync(std::string abname, BundleCallback callback, Ref<ResourceBundle>* out);
    // The dependencies of name, opened for the in-flight open `requester` (null: for a script).
    FrameTask DependenciesAsync(std::string name, InFlightOpen* requester);

    Engine* const engine_; // set at construction, never changed
    OtherBundleAssets* const otherBundles_;
    NameMap<Ref<Asset>> m_objectCache;
    NameMap<Ref<ResourceBundle>> m_bundlesCache;
    NameMap<std::shared_ptr<InFlightOpen>> m_bundlesRequestCache;
    NameMap<bool> m_whiteList;
    std::vector<std::string> opening_; // synchronous opens in progress, outermost first
    std::string keyScratch_;           // the key of the lookup in progress: a cache hit allocates nothing
    NameMap<bool> unopenable_;         // folded names of bundles that could not be opened
    NameMap<bool> warnedAssets_;       // object cache keys whose asset was missing from its open bundle
    BuiltinFallbacks fallbacks_;
};

} // namespace lumbera
