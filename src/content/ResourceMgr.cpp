#include "content/ResourceMgr.h"
#include "base/CaseFold.h"
#include "base/FileRead.h"

#include "content/BundleNames.h"
#include "content/ResourceMgrInFlight.h"
#include "core/AppPaths.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/BuiltinResources.h"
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
    OpeningScope(ResourceMgr& mgr, const std::string& name) : mgr_(mgr) { mgr_.opening_.push_back(name); }
    ~OpeningScope() { mgr_.opening_.pop_back(); }
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

private:
    ResourceMgr& mgr_;
};

ResourceMgr::ResourceMgr(Engine& engine) : engine_(&engine) {}
ResourceMgr::~ResourceMgr() = default;

std::string ResourceMgr::DataPath(Engine& engine) { return engine.GetServices().Get<AppPaths>().DownloadDir(); }

std::string ResourceMgr::GetAssetBundlePath(std::string_view abname) const {
    const std::string name = WithBundleExtension(abname);
    std::string downloaded = DataPath() + name;
    std::error_code ec;
    if (fs::is_regular_file(downloaded, ec)) return downloaded;
    return (fs::path(engine_->GetServices().Get<AppPaths>().PackageDataDir()) / name).string();
}

ResourceBundle* ResourceMgr::OpenBundleFile(const std::string& name) const {
    return ResourceBundle::Open(*engine_, GetAssetBundlePath(name), name);
}

void ResourceMgr::LoadABManifest() {
    const std::string name = WithBundleExtension(BundleManifest::kBundleName);
    ResourceBundle* bundle = OpenBundleFile(name);
    if (!bundle) return;
    BundleManifest* manifest = bundle->LoadAsset<BundleManifest>(BundleManifest::kAssetName);
    if (!manifest)
        engine_->GetLog().Error("Manifest bundle '" + name + "' (" + bundle->Path() + ") holds no manifest '" +
                                std::string(BundleManifest::kAssetName) + "'");
    ABManifest = manifest;
    bundle->Close(false);
}

void ResourceMgr::AddWhiteBundle(const std::string& bundleName) { m_whiteList.try_emplace(bundleName, true); }

bool ResourceMgr::HasWhiteBundle(std::string_view bundleName) const { return m_whiteList.contains(bundleName); }

void ResourceMgr::RemoveWhiteBundle(std::string_view bundleName) {
    if (auto it = m_whiteList.find(bundleName); it != m_whiteList.end()) m_whiteList.erase(it);
}

void ResourceMgr::UnloadBundleCache(bool unloadWhiteList) {
    for (auto it = m_bundlesCache.begin(); it != m_bundlesCache.end();) {
        if (!unloadWhiteList && HasWhiteBundle(it->first)) {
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
    Ref<ResourceBundle> bundle = it->second;
    m_bundlesCache.erase(it);
    if (bundle) bundle->Close(unloadAllLoadedObjects);
}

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
    if (loaded) m_objectCache.try_emplace(key, loaded);
    return loaded;
}

Asset* ResourceMgr::LoadBuiltin(std::string_view path, const TypeInfo& type) const {
    return engine_->Singleton<BuiltinResources>().Load(path, type);
}

Asset* ResourceMgr::LoadAsset(std::string_view abname, std::string_view assetname, const TypeInfo& type) {
    MakeFoldedObjectKey(keyScratch_, abname, assetname);
    if (Asset* hit = CacheHit(keyScratch_, type)) return hit;
    const std::string key = keyScratch_;
    const std::string_view folded = std::string_view(key).substr(0, abname.size());
    ResourceBundle* bundle = LoadAssetBundle(folded);
    if (!bundle) return LoadBuiltin(folded, type);
    return LoadFromBundle(*bundle, key, assetname, type);
}

Asset* ResourceMgr::LoadUObject(std::string_view abname, std::string_view assetname) {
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
    return tpl ? tpl->Instantiate(nullptr) : nullptr;
}

std::vector<Asset*> ResourceMgr::LoadAllAssets(std::string_view abname, const TypeInfo& type) {
    const std::string folded = Lower(abname);
    if (ResourceBundle* bundle = LoadAssetBundle(folded)) return bundle->LoadAllAssets(type);
    return engine_->Singleton<BuiltinResources>().LoadAll(folded, type);
}

std::vector<Sprite*> ResourceMgr::LoadAllSprites(std::string_view abname) { return LoadAllAssets<Sprite>(abname); }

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
    if (!added && !CachedBundle(name)) it->second = bundle;
}

ResourceBundle* ResourceMgr::LoadAssetBundle(std::string_view abnameIn) {
    const std::string abname = WithBundleExtension(abnameIn);
    if (ResourceBundle* cached = CachedBundle(abname)) return cached;
    if (!ABManifest) LoadABManifest();
    {
        OpeningScope opening(*this, abname);
        LoadDependencies(abname);
    }
    // An asynchronous open that has reached the file is completed now and shared; one still loading its
    // dependencies finds this bundle cached when it gets to the file.
    if (auto it = m_bundlesRequestCache.find(abname); it != m_bundlesRequestCache.end() && it->second->fileOpen) {
        ResourceBundle* shared = it->second->fileOpen->Result();
        if (shared && !CachedBundle(abname)) AddToBundleCache(abname, shared);
        return shared;
    }
    ResourceBundle* bundle = OpenBundleFile(abname);
    if (bundle) AddToBundleCache(abname, bundle);
    return bundle;
}

std::optional<std::vector<std::string>> ResourceMgr::DependencyList(std::string_view name) const {
    BundleManifest* manifest = ABManifest.Get();
    if (!manifest) {
        engine_->GetLog().Error("Cannot load the dependencies of bundle '" + std::string(name) +
                                "': initialise the bundle manifest first (LoadABManifest)");
        return std::nullopt;
    }
    std::vector<std::string> deps = manifest->GetAllDependencies(name);
    for (std::string& dep : deps) dep = RemapVariantName(dep);
    return deps;
}

void ResourceMgr::LoadDependencies(std::string_view name) {
    std::optional<std::vector<std::string>> deps = DependencyList(name);
    if (!deps) return;
    for (const std::string& dep : *deps) {
        if (auto cycle = SyncCycle(WithBundleExtension(dep))) {
            WarnCycle(name, dep, *cycle);
            continue;
        }
        LoadAssetBundle(dep);
    }
}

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

std::string ResourceMgr::RemapVariantName(std::string_view assetBundleName) const {
    BundleManifest* manifest = ABManifest.Get();
    if (!manifest) return std::string(assetBundleName);
    const std::vector<std::string> withVariant = manifest->GetAllAssetBundlesWithVariant();
    if (std::find(withVariant.begin(), withVariant.end(), assetBundleName) == withVariant.end())
        return std::string(assetBundleName);

    // "base.variant": the first dot-separated part names the bundle, the second its variant.
    auto part = [](std::string_view name, size_t index) {
        for (size_t i = 0; i < index; ++i) {
            size_t dot = name.find('.');
            if (dot == std::string_view::npos) return std::string_view();
            name.remove_prefix(dot + 1);
        }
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
            best = &candidate;
        }
    }
    return best ? *best : std::string(assetBundleName);
}

Asset* ResourceMgr::CachedObject(std::string_view key) const {
    auto it = m_objectCache.find(key);
    return it == m_objectCache.end() ? nullptr : it->second.Get();
}

bool ResourceMgr::HasCachedObject(std::string_view key) const { return m_objectCache.contains(key); }

bool ResourceMgr::IsInFlight(std::string_view abname) const { return m_bundlesRequestCache.contains(abname); }

} // namespace lumbera
