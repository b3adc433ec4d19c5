/*
 * Finds, opens and caches asset bundles and the assets loaded from them. A request for an asset
 * looks in `m_objectCache`, then has `LoadAssetBundle` supply the bundle, and falls back to the
 * built-in resources when there is none. Opening a bundle first opens the dependencies listed in
 * the manifest, which is read on first need. Bundles are cached by name with the extension added,
 * and several names may share one open file. Names that failed to open are remembered in
 * `unopenable_` and not tried again until `ReInit`, or a manifest reload for the manifest's own
 * name.
 */
#include "content/ResourceMgr.h"
#include "base/CaseFold.h"
#include "base/FileRead.h"
#include "base/Quoted.h"

#include "content/BundleNames.h"
#include "content/ResourceMgrInFlight.h"
#include "core/AppPaths.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/AssetKind.h"
#include "engine/bundle/BuiltinResources.h"
#include "engine/bundle/PathNoCase.h"
#include "engine/bundle/TemplateAssetLinks.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace lumbera {

namespace fs = std::filesystem;

// Marks a bundle as being opened synchronously for as long as its dependencies load.
class ResourceMgr::OpeningScope {
public:
    // `opening_` works as a stack, outermost bundle first, which `SyncCycle` searches. The
    // destructor pops the name even when loading a dependency throws.
    OpeningScope(ResourceMgr& mgr, const std::string& name) : mgr_(mgr) { mgr_.opening_.push_back(name); }
    ~OpeningScope() { mgr_.opening_.pop_back(); }
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

private:
    ResourceMgr& mgr_;
};

ResourceMgr::ResourceMgr(Engine& engine) : engine_(&engine), otherBundles_(&engine.Singleton<OtherBundleAssets>()) {
    // Templates reach assets of other bundles through the caches, opening those bundles when needed.
    otherBundles_->load = [this](std::string_view bundle, std::string_view asset, const TypeInfo& type) {
        return LoadAsset(bundle, asset, type);
    };
}

// The hook was made before this manager, so it is still there.
ResourceMgr::~ResourceMgr() { otherBundles_->load = nullptr; }

// Callers append names straight to this string, so the directory has to end in a separator.
std::string ResourceMgr::DataPath(Engine& engine) { return engine.GetServices().Get<AppPaths>().DownloadDir(); }

// When no file is found, the result is the place in the package where the bundle would be, so the
// path need not exist.
std::string ResourceMgr::GetAssetBundlePath(std::string_view abname) const {
    if (std::optional<std::string> found = FindBundleFile(abname)) return *found;
    return (fs::path(engine_->GetServices().Get<AppPaths>().PackageDataDir()) / WithBundleExtension(abname)).string();
}

// Downloaded files win over packaged ones. In each directory the exact name is tried first and a
// search ignoring case second.
std::optional<std::string> ResourceMgr::FindBundleFile(std::string_view abname) const {
    const std::string name = WithBundleExtension(abname);
    // The search ignoring case needs a name below a root directory, so it is skipped for an
    // absolute path.
    const bool relative = fs::path(name).is_relative();
    std::error_code ec;
    std::string downloaded = DataPath() + name;
    if (fs::is_regular_file(downloaded, ec)) return downloaded;
    if (relative)
        if (auto found = FileNoCase(DataPath(), name)) return found->string();
    const fs::path package = engine_->GetServices().Get<AppPaths>().PackageDataDir();
    if (fs::is_regular_file(package / name, ec)) return (package / name).string();
    if (relative)
        if (auto found = FileNoCase(package, name)) return found->string();
    return std::nullopt;
}

// Warns once about a missing bundle: the name is remembered, and the next call returns before
// searching.
std::optional<std::string> ResourceMgr::FileToOpen(const std::string& abname) {
    if (Unopenable(abname)) return std::nullopt;
    std::optional<std::string> path = FindBundleFile(abname);
    if (!path) {
        engine_->GetLog().Warning("Bundle " + Quoted(abname) + " not found in " + Quoted(DataPath()) + " or " +
                                  Quoted(engine_->GetServices().Get<AppPaths>().PackageDataDir()));
        RememberUnopenable(abname);
    }
    return path;
}

ResourceBundle* ResourceMgr::ShareOpenFile(const std::string& abname, const std::string& path) {
    // Paths are compared in normal form, so "data/./ui" and "data/ui" count as one file. This
    // works on the text alone and does not resolve symbolic links.
    const fs::path file = fs::path(path).lexically_normal();
    auto same = std::find_if(m_bundlesCache.begin(), m_bundlesCache.end(), [&](const auto& entry) {
        ResourceBundle* open = entry.second.Get();
        return open && open->IsOpen() && fs::path(open->Path()).lexically_normal() == file;
    });
    if (same == m_bundlesCache.end()) return nullptr;
    ResourceBundle* open = same->second.Get();
    // Caches the same bundle under the second name too, so the next request for it needs no
    // search.
    AddToBundleCache(abname, open);
    return open;
}

ResourceBundle* ResourceMgr::OpenBundleFile(const std::string& abname, const std::string& path) {
    ResourceBundle* bundle = ResourceBundle::Open(*engine_, path, abname);
    if (!bundle) RememberUnopenable(abname);
    return bundle;
}

// Keys are lower-cased here and in `RememberUnopenable`, so one failure covers every spelling of
// the name.
bool ResourceMgr::Unopenable(std::string_view abname) const { return unopenable_.contains(Lower(abname)); }

void ResourceMgr::RememberUnopenable(std::string_view abname) { unopenable_.try_emplace(Lower(abname), true); }

// Forgets failures, given warnings and fallback results so that newly arrived files are noticed.
// Open bundles and cached assets stay.
void ResourceMgr::ReInit() {
    unopenable_.clear();
    warnedAssets_.clear();
    fallbacks_.Clear();
    LoadABManifest();
}

void ResourceMgr::LoadABManifest() {
    unopenable_.erase(Lower(WithBundleExtension(BundleManifest::kBundleName))); // asked for: looked for again
    ReadManifest();
}

void ResourceMgr::ReadManifest() {
    const std::string name = WithBundleExtension(BundleManifest::kBundleName);
    std::optional<std::string> path = FileToOpen(name);
    // Opened directly and not through `LoadAssetBundle`, which calls this method while there is no
    // manifest and would recurse.
    ResourceBundle* bundle = path ? OpenBundleFile(name, *path) : nullptr;
    // If the bundle cannot be opened, a manifest read earlier stays in use.
    if (!bundle) return;
    BundleManifest* manifest = bundle->LoadAsset<BundleManifest>(BundleManifest::kAssetName);
    if (!manifest)
        engine_->GetLog().Error("Manifest bundle '" + name + "' (" + bundle->Path() + ") holds no manifest '" +
                                std::string(BundleManifest::kAssetName) + "'");
    ABManifest = manifest;
    // False leaves the loaded objects alive, as the manifest just stored must outlive its bundle.
    bundle->Close(false);
}

// The name is kept as passed, without adding an extension. `UnloadBundleCache` looks up cache
// keys, which carry one, so the name has to include it.
void ResourceMgr::AddWhiteBundle(const std::string& bundleName) { m_whiteList.try_emplace(bundleName, true); }

bool ResourceMgr::HasWhiteBundle(std::string_view bundleName) const { return m_whiteList.contains(bundleName); }

void ResourceMgr::RemoveWhiteBundle(std::string_view bundleName) {
    if (auto it = m_whiteList.find(bundleName); it != m_whiteList.end()) m_whiteList.erase(it);
}

void ResourceMgr::UnloadBundleCache(bool unloadWhiteList) {
    // A bundle cached under several names stays open when any of them is white-listed.
    std::vector<ObjectId> kept;
    // Collected in a pass of its own: with one bundle cached as "a" and "b" and only "b"
    // white-listed, a single pass would close it on reaching "a".
    if (!unloadWhiteList)
        for (const auto& [name, bundle] : m_bundlesCache)
            if (HasWhiteBundle(name)) kept.push_back(bundle.Id());
    for (auto it = m_bundlesCache.begin(); it != m_bundlesCache.end();) {
        if (std::find(kept.begin(), kept.end(), it->second.Id()) != kept.end()) {
            ++it;
            continue;
        }
        if (ResourceBundle* bundle = it->second.Get()) bundle->Close(false);
        it = m_bundlesCache.erase(it);
    }
}

void ResourceMgr::UnloadBundle(std::string_view abname, bool unloadAllLoadedObjects) {
    auto it = m_bundlesCache.find(WithBundleExtension(abname));
    if (it == m_bundlesCache.end()) return;
    // Copied before the erase, which destroys the entry `it` points to.
    Ref<ResourceBundle> bundle = it->second;
    m_bundlesCache.erase(it);
    if (bundle) CloseCached(*bundle, unloadAllLoadedObjects);
}

void ResourceMgr::CloseCached(ResourceBundle& bundle, bool destroyLoaded) {
    // Drops every name the bundle is cached under, so that no alias leads to a closed bundle.
    std::erase_if(m_bundlesCache, [&](const auto& entry) { return entry.second.Id() == bundle.Id(); });
    bundle.Close(destroyLoaded);
}

// An asset of another type under the same key counts as a miss, and the caller goes on to the
// bundle.
Asset* ResourceMgr::CacheHit(std::string_view key, const TypeInfo& type) const {
    auto it = m_objectCache.find(key);
    if (it == m_objectCache.end()) return nullptr;
    Asset* cached = it->second.Get();
    // An object whose destroy is already requested (its bundle was unloaded with its objects) counts as gone.
    return cached && !cached->IsDestroyPending() && cached->Type().IsA(type) ? cached : nullptr;
}

Asset* ResourceMgr::LoadFromBundle(ResourceBundle& bundle, const std::string& key, std::string_view assetname,
                                   const TypeInfo& type) {
    Asset* loaded = bundle.LoadAsset(assetname, type);
    // A key already taken (another type, or an object destroyed since) keeps its entry; this one goes uncached.
    if (loaded)
        m_objectCache.try_emplace(key, loaded);
    else if (bundle.IsOpen() && !bundle.ContainsOfType(assetname, type)) // a failed load has said why already
        WarnMissingAsset(bundle, key, assetname, type);
    return loaded;
}

void ResourceMgr::WarnMissingAsset(const ResourceBundle& bundle, const std::string& key, std::string_view assetname,
                                   const TypeInfo& type) {
    // Warns once per key; `ReInit` allows the warning again.
    if (!warnedAssets_.try_emplace(key, true).second) return;
    // The key is the bundle name, one separator and the asset name. With "ui.ab" and "Icon" it has
    // 10 characters, and 10 - 4 - 1 = 5 leaves "ui.ab".
    const std::string_view name = std::string_view(key).substr(0, key.size() - assetname.size() - 1);
    if (bundle.Contains(assetname))
        engine_->GetLog().Warning("Asset " + Quoted(assetname) + " in bundle " + Quoted(name) + " is not of type " +
                                  std::string(TypeKindName(type)));
    else
        engine_->GetLog().Warning("Asset " + Quoted(assetname) + " is not in bundle " + Quoted(name));
}

Asset* ResourceMgr::LoadBuiltin(std::string_view path, const TypeInfo& type) {
    return fallbacks_.Load(engine_->Singleton<BuiltinResources>(), path, type);
}

Asset* ResourceMgr::LoadAsset(std::string_view abname, std::string_view assetname, const TypeInfo& type) {
    MakeFoldedObjectKey(keyScratch_, abname, assetname);
    if (Asset* hit = CacheHit(keyScratch_, type)) return hit;
    // A copy is needed because loading can come back into this method through the hook set in the
    // constructor and overwrite the scratch buffer. A cache hit returns before paying for it.
    const std::string key = keyScratch_;
    // The bundle's part of the key, relying on folding to keep the length: "UI.ab" gives the first
    // 5 characters, "ui.ab".
    const std::string_view folded = std::string_view(key).substr(0, abname.size());
    ResourceBundle* bundle = LoadAssetBundle(folded);
    // The built-in lookup goes by the bundle name alone; the asset name plays no part in it.
    if (!bundle) return LoadBuiltin(folded, type);
    return LoadFromBundle(*bundle, key, assetname, type);
}

// Looks for the file before loading, because `FindBundleFile` neither logs nor remembers a miss.
// An absent bundle thus goes to the built-in resources without a warning.
Asset* ResourceMgr::LoadAssetIfPresent(std::string_view abname, std::string_view assetname, const TypeInfo& type) {
    const std::string folded = Lower(abname);
    const bool open = m_bundlesCache.find(folded) != m_bundlesCache.end();
    if (open || RemapVariantName(folded) != folded || FindBundleFile(folded)) return LoadAsset(abname, assetname, type);
    return LoadBuiltin(folded, type);
}

Asset* ResourceMgr::LoadUObject(std::string_view abname, std::string_view assetname) {
    // Asking for the base type accepts an asset of any kind.
    return LoadAsset(abname, assetname, Asset::StaticType());
}

Texture* ResourceMgr::LoadTexture(std::string_view abname, std::string_view assetname) {
    return LoadAsset<Texture>(abname, assetname);
}

Sprite* ResourceMgr::LoadSprite(std::string_view abname, std::string_view assetname) {
    return LoadAsset<Sprite>(abname, assetname);
}

SceneObject* ResourceMgr::LoadGameObject(std::string_view abname, std::string_view assetname) {
    ObjectTemplate* tpl = LoadAsset<ObjectTemplate>(abname, assetname);
    // The template is what gets cached; each call makes a new object from it.
    return tpl ? tpl->Instantiate(nullptr) : nullptr;
}

// Does not consult or fill `m_objectCache`, unlike `LoadAsset`.
std::vector<Asset*> ResourceMgr::LoadAllAssets(std::string_view abname, const TypeInfo& type) {
    const std::string folded = Lower(abname);
    if (ResourceBundle* bundle = LoadAssetBundle(folded)) return bundle->LoadAllAssets(type);
    return fallbacks_.LoadAll(engine_->Singleton<BuiltinResources>(), folded, type);
}

std::vector<Sprite*> ResourceMgr::LoadAllSprites(std::string_view abname) { return LoadAllAssets<Sprite>(abname); }

// A downloaded file takes precedence over the built-in text. If it exists but cannot be read, the
// error is logged and the built-in one is still tried.
std::optional<std::string> ResourceMgr::LoadText(std::string_view txtPath, std::string_view fileExtens) const {
    const std::string path = DataPath() + std::string(txtPath) + std::string(fileExtens);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::string whyNot;
        auto text = ReadWholeFile(path, &whyNot);
        if (!text) {
            engine_->GetLog().Error("Failed to read text file '" + path + "': " + whyNot);
        } else {
            if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3); // a UTF-8 byte-order mark is no text
            return text;
        }
    }
    // The built-in resource is looked up without the file extension.
    if (auto* builtin = engine_->Singleton<BuiltinResources>().Load<TextAsset>(txtPath))
        return std::string(builtin->Text());
    return std::nullopt;
}

void ResourceMgr::SaveTextFile(std::string_view, std::string_view) const {}

ResourceBundle* ResourceMgr::CachedBundle(std::string_view abname) const {
    auto it = m_bundlesCache.find(abname);
    if (it == m_bundlesCache.end()) return nullptr;
    ResourceBundle* bundle = it->second.Get();
    // Closed from outside (a script closed it): not open any more, so it is opened afresh.
    return bundle && bundle->IsOpen() ? bundle : nullptr;
}

void ResourceMgr::AddToBundleCache(const std::string& name, ResourceBundle* bundle) {
    auto [it, added] = m_bundlesCache.try_emplace(name, bundle);
    // An entry that still leads to an open bundle keeps its place; only a dead or closed one is
    // replaced.
    if (!added && !CachedBundle(name)) it->second = bundle;
}

ResourceBundle* ResourceMgr::LoadAssetBundle(std::string_view abnameIn) {
    const std::string abname = WithBundleExtension(abnameIn);
    if (ResourceBundle* cached = CachedBundle(abname)) return cached;
    if (Unopenable(abname)) return nullptr;
    if (!ABManifest) ReadManifest();
    {
        OpeningScope opening(*this, abname);
        // Dependencies open before the bundle itself. Their result is not checked, so a missing
        // one does not keep this bundle from opening.
        LoadDependencies(abname);
    }
    // An asynchronous open that has reached the file is completed now and shared; one still loading its
    // dependencies finds this bundle cached when it gets to the file.
    if (auto it = m_bundlesRequestCache.find(abname); it != m_bundlesRequestCache.end() && it->second->fileOpen) {
        ResourceBundle* shared = it->second->fileOpen->Result();
        // Checked again after `Result()`, as completing the open may already have cached the
        // bundle.
        if (shared && !CachedBundle(abname)) AddToBundleCache(abname, shared);
        return shared;
    }
    std::optional<std::string> path = FileToOpen(abname);
    if (!path) return nullptr;
    // Another name may already have this file open; sharing that bundle avoids opening the file
    // twice.
    if (ResourceBundle* shared = ShareOpenFile(abname, *path)) return shared;
    ResourceBundle* bundle = OpenBundleFile(abname, *path);
    if (bundle) AddToBundleCache(abname, bundle);
    return bundle;
}

// No value means there is no manifest, which is logged. A bundle the manifest does not list gives
// an empty list, that is, no dependencies.
std::optional<std::vector<std::string>> ResourceMgr::DependencyList(std::string_view name) const {
    BundleManifest* manifest = ABManifest.Get();
    if (!manifest) {
        engine_->GetLog().Error("Cannot load the dependencies of bundle '" + std::string(name) +
                                "': initialise the bundle manifest first (LoadABManifest)");
        return std::nullopt;
    }
    const BundleManifestEntry* entry = manifest->Find(name);
    std::vector<std::string> deps = entry ? entry->dependencies : std::vector<std::string>{};
    // Each dependency is switched to the preferred variant here, so callers get the names to open.
    for (std::string& dep : deps) dep = RemapVariantName(dep);
    return deps;
}

void ResourceMgr::LoadDependencies(std::string_view name) {
    std::optional<std::vector<std::string>> deps = DependencyList(name);
    if (!deps) return;
    for (const std::string& dep : *deps) {
        // `opening_` holds names with the extension, so the dependency needs it too before the two
        // are compared. Skipping a bundle that is already being opened is what ends the recursion.
        if (auto cycle = SyncCycle(WithBundleExtension(dep))) {
            WarnCycle(name, dep, *cycle);
            continue;
        }
        LoadAssetBundle(dep);
    }
}

// Gives the chain from the dependency's first appearance on. With a, b and c being opened and c
// needing b, the text is 'b' -> 'c' -> 'b'; a is not part of the cycle.
std::optional<std::string> ResourceMgr::SyncCycle(const std::string& dep) const {
    auto at = std::find(opening_.begin(), opening_.end(), dep);
    if (at == opening_.end()) return std::nullopt;
    std::string cycle;
    for (auto it = at; it != opening_.end(); ++it) cycle += "'" + *it + "' -> ";
    return cycle + "'" + dep + "'";
}

void ResourceMgr::WarnCycle(std::string_view bundle, const std::string& dep, const std::string& cycle) const {
    engine_->GetLog().Warning("Bundle dependency cycle " + cycle + ": '" + std::string(bundle) +
                              "' opens without its dependency '" + dep + "'");
}

// Picks, among the variants of the same base name, the one listed earliest in `m_Variants`. With
// "hd" before "sd" there, "ui.sd" becomes "ui.hd" if the manifest has both. A name without
// variants, or with none listed, comes back unchanged.
std::string ResourceMgr::RemapVariantName(std::string_view assetBundleName) const {
    BundleManifest* manifest = ABManifest.Get();
    if (!manifest) return std::string(assetBundleName);
    const std::vector<std::string> withVariant = manifest->GetAllAssetBundlesWithVariant();
    if (std::find(withVariant.begin(), withVariant.end(), assetBundleName) == withVariant.end())
        return std::string(assetBundleName);

    // "base.variant": the first dot-separated part names the bundle, the second its variant.
    auto part = [](std::string_view name, size_t index) {
        // Each round drops one part and its dot: index 1 of "ui.hd" gives "hd", and index 1 of
        // "ui" gives an empty part.
        for (size_t i = 0; i < index; ++i) {
            size_t dot = name.find('.');
            if (dot == std::string_view::npos) return std::string_view();
            name.remove_prefix(dot + 1);
        }
        // Without a further dot, `find` returns `npos` and the whole remainder is the part.
        return name.substr(0, name.find('.'));
    };
    const std::string_view base = part(assetBundleName, 0);
    int bestIndex = std::numeric_limits<int>::max();
    const std::string* best = nullptr;
    for (const std::string& candidate : withVariant) {
        if (part(candidate, 0) != base) continue;
        auto found = std::find(m_Variants.begin(), m_Variants.end(), part(candidate, 1));
        if (found == m_Variants.end()) continue;
        const int index = int(found - m_Variants.begin());
        if (index < bestIndex) {
            bestIndex = index;
            // Points into `withVariant`, which lives until the return statement has copied the
            // name.
            best = &candidate;
        }
    }
    return best ? *best : std::string(assetBundleName);
}

// Returns what the entry holds with no check of type or pending destruction, unlike `CacheHit`.
Asset* ResourceMgr::CachedObject(std::string_view key) const {
    auto it = m_objectCache.find(key);
    return it == m_objectCache.end() ? nullptr : it->second.Get();
}

// Tells only that the key is taken; the object behind it may be gone already.
bool ResourceMgr::HasCachedObject(std::string_view key) const { return m_objectCache.contains(key); }

// Compares with the keys `LoadAssetBundle` uses, so the name must include the bundle extension.
bool ResourceMgr::IsInFlight(std::string_view abname) const { return m_bundlesRequestCache.contains(abname); }

} // namespace lumbera
