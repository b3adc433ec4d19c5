/*
 * Exposes the content classes to Lua. RegisterContentScriptApi is the entry point and fills one
 * script state, class by class. Scripts hold a ResourceMgr through a ResourceMgrHandle, which
 * either refers to the engine's shared manager or owns one made by New. Plain manager methods are
 * bound through kVia, while the asynchronous ones go through local functions that tie the task to
 * an owned manager. Assets, light-map data and WXHeadsMgr are bound directly, with small functions
 * where a value needs converting.
 */
#include "content/script_api.h"

#include "content/HttpApi.h"
#include "content/PoolApi.h"
#include "content/ResourceMgr.h"
#include "content/ResourceMgrHandle.h"
#include "content/SceneLightmapData.h"
#include "content/WXHeadsMgr.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/template/ObjectTemplate.h"
#include "script/binding/Binding.h"
#include "script/binding/ScriptTask.h"

#include <functional>
#include <utility>

namespace lumbera {
namespace {

// The engine's manager as ResourceMgr.Instance gives it: one userdata per script state, made on first use, so
// `ResourceMgr.Instance:Load...` costs no allocation and Instance == Instance holds by identity.
struct SharedManager {
    // Not owned: it points at the manager that ResourceMgr::Instance returned.
    ResourceMgr* mgr;
};
// Only its address matters, as a registry key that cannot clash with a string or number key or
// with another object's address. The value is never read.
const char kSharedManagerKey = 0;

} // namespace

template <> struct script::Stack<SharedManager> {
    // Leaves exactly one value on the stack on both paths: the cached handle or a new one.
    static void Push(lua_State* L, const SharedManager& shared) {
        lua_pushlightuserdata(L, const_cast<char*>(&kSharedManagerKey));
        lua_rawget(L, LUA_REGISTRYINDEX);
        // On first use the registry gives nil and there is no box. A cached handle is used only
        // while it refers to the same manager; otherwise it is replaced below.
        if (ValueBox<ResourceMgrHandle>* box = ToBox<ResourceMgrHandle>(L, -1); box && &box->value.Get() == shared.mgr)
            return;
        lua_pop(L, 1);
        // Built from a reference, so this handle does not own the manager, unlike the one from
        // NewManager.
        Stack<ResourceMgrHandle>::Push(L, ResourceMgrHandle(*shared.mgr));
        lua_pushlightuserdata(L, const_cast<char*>(&kSharedManagerKey));
        // Copies the handle above the key. The stack is then handle, key, handle; rawset takes the
        // upper two and leaves the first as the result. The registry entry also keeps the handle
        // from being collected, which is what makes Instance the same object each time.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
};

namespace {

using script::Class;

// A ResourceMgr member as a function of the script's handle.
template <auto M, class F = decltype(M)> struct Via;
// Takes the return and parameter types out of the member's own type, so the binding sees an
// ordinary function with the handle as first parameter. std::forward<A> moves parameters taken by
// value and keeps references as references.
template <auto M, class R, class... A> struct Via<M, R (ResourceMgr::*)(A...)> {
    static R Call(ResourceMgrHandle& self, A... a) { return (self.Get().*M)(std::forward<A>(a)...); }
};
// The same for const members, whose pointers are a different type and do not match the
// specialization above.
template <auto M, class R, class... A> struct Via<M, R (ResourceMgr::*)(A...) const> {
    static R Call(ResourceMgrHandle& self, A... a) { return (self.Get().*M)(std::forward<A>(a)...); }
};
template <auto M> inline constexpr auto kVia = &Via<M>::Call;

// A manager a script made lives as long as the tasks it started.
FrameTask KeepAlive(std::shared_ptr<ResourceMgr>, FrameTask task) { co_await std::move(task); }

// The task works on its manager across frames, while the script may drop its handle at once. For
// an owned manager the task is wrapped in KeepAlive, whose shared_ptr parameter lives in the
// coroutine frame and is released with it. A manager that is not owned needs no wrapper.
ScriptTask ToScript(const ResourceMgrHandle& self, FrameTask task) {
    if (self.Owned()) return ScriptTask(KeepAlive(self.Owned(), std::move(task)));
    return ScriptTask(std::move(task));
}

// Returns SharedManager rather than a handle, so that the Push above runs and finds the cached
// userdata.
SharedManager InstanceOf(Engine& engine) { return SharedManager{&ResourceMgr::Instance(engine)}; }
// Each call makes a separate manager, owned jointly by the handle and by the tasks started from
// it.
ResourceMgrHandle NewManager(Engine& engine) { return ResourceMgrHandle(std::make_shared<ResourceMgr>(engine)); }
std::string DataPathOf(Engine& engine) { return ResourceMgr::DataPath(engine); }

BundleManifest* GetManifest(ResourceMgrHandle& self) { return self.Get().ABManifest.Get(); }
void SetManifest(ResourceMgrHandle& self, Ref<BundleManifest> manifest) { self.Get().ABManifest = manifest; }

// Written out instead of using kVia because the returned task has to pass through ToScript. The
// same goes for the two loaders below.
ScriptTask LoadUObjectAsync(ResourceMgrHandle& self, std::string abname, std::string assetname,
                            std::function<void(Asset*)> callback) {
    return ToScript(self, self.Get().LoadUObjectAsync(std::move(abname), std::move(assetname), std::move(callback)));
}
ScriptTask LoadAssetBundleAsync(ResourceMgrHandle& self, std::string abname,
                                std::function<void(ResourceBundle*)> callback) {
    return ToScript(self, self.Get().LoadAssetBundleAsync(std::move(abname), std::move(callback)));
}
ScriptTask LoadDependenciesAsync(ResourceMgrHandle& self, std::string name) {
    return ToScript(self, self.Get().LoadDependenciesAsync(std::move(name)));
}

// Lua asks __eq only for two userdata that are not already the same object, so Instance compared
// with itself does not get here.
bool SameManager(const ResourceMgrHandle& a, const ResourceMgrHandle& b) { return a == b; }
std::string ManagerText(const ResourceMgrHandle& self) {
    return self.Owned() ? "ResourceMgr (made by a script)" : "ResourceMgr (Instance)";
}

// A new method that returns a task needs a local function like the three Async ones; bound through
// kVia, nothing would keep a script's own manager alive while it runs.
void RegisterResourceMgr(lua_State* L) {
    Class<ResourceMgrHandle>(L, "ResourceMgr")
        .StaticProperty<&InstanceOf>("Instance")
        .Static<&NewManager>("New")
        .StaticProperty<&DataPathOf>("DataPath")
        .Property<&GetManifest, &SetManifest>("ABManifest")
        .Method<kVia<&ResourceMgr::ReInit>>("ReInit")
        .Method<kVia<&ResourceMgr::LoadABManifest>>("LoadABManifest")
        .Method<kVia<&ResourceMgr::AddWhiteBundle>>("AddWhiteBundle")
        .Method<kVia<&ResourceMgr::HasWhiteBundle>>("HasWhiteBundle")
        .Method<kVia<&ResourceMgr::RemoveWhiteBundle>>("RemoveWhiteBundle")
        .Method<kVia<&ResourceMgr::UnloadBundleCache>>("UnloadBundleCache")
        .Method<kVia<&ResourceMgr::UnloadBundle>>("UnloadBundle")
        .Method<kVia<&ResourceMgr::LoadGameObject>>("LoadGameObject")
        .Method<kVia<&ResourceMgr::LoadUObject>>("LoadUObject")
        .Method<&LoadUObjectAsync>("LoadUObjectAsync")
        .Method<kVia<&ResourceMgr::LoadText>>("LoadText")
        .Method<kVia<&ResourceMgr::SaveTextFile>>("SaveTextFile")
        .Method<kVia<&ResourceMgr::LoadTexture>>("LoadTexture")
        .Method<kVia<&ResourceMgr::LoadSprite>>("LoadSprite")
        .Method<kVia<&ResourceMgr::LoadAllSprites>>("LoadAllSprites")
        .Method<kVia<&ResourceMgr::LoadAssetBundle>>("LoadAssetBundle")
        .Method<&LoadAssetBundleAsync>("LoadAssetBundleAsync")
        .Method<&LoadDependenciesAsync>("LoadDependenciesAsync")
        .Meta<&SameManager>("__eq")
        .Meta<&ManagerText>("__tostring");
}

const std::string& AssetName(const Asset& a) { return a.Name(); }
// Makes an owned string from the asset's text, so the result does not depend on the asset
// afterwards.
std::string TextOf(const TextAsset& t) { return std::string(t.Text()); }

void RegisterAssets(lua_State* L) {
    Class<Asset>(L, "Asset").Property<&AssetName>("name");
    Class<Texture>(L, "Texture").Property<&Texture::Width>("width").Property<&Texture::Height>("height");
    Class<Sprite>(L, "Sprite").Property<&Sprite::GetTexture>("texture").Property<&Sprite::Pivot>("pivot");
    Class<TextAsset>(L, "TextAsset").Property<&TextOf>("text").Property<&TextAsset::Bytes>("bytes");
    Class<AudioClip>(L, "AudioClip").Property<&AudioClip::FileName>("fileName");
    Class<Font>(L, "Font");
    Class<ObjectTemplate>(L, "ObjectTemplate").Method<&ObjectTemplate::Instantiate>("Instantiate");
    Class<ResourceBundle>(L, "ResourceBundle")
        .Property<&ResourceBundle::IsOpen>("isOpen")
        .Method<&ResourceBundle::Contains>("Contains")
        .Method<&ResourceBundle::GetAllAssetNames>("GetAllAssetNames");
    Class<BundleManifest>(L, "BundleManifest")
        .Method<&BundleManifest::GetAllAssetBundles>("GetAllAssetBundles")
        .Method<&BundleManifest::GetAllDependencies>("GetAllDependencies")
        .Method<&BundleManifest::GetAllAssetBundlesWithVariant>("GetAllAssetBundlesWithVariant");
}

// Null once the renderer is gone, so scripts have to expect nil here even for a recorded entry.
Renderer* InfoRenderer(const RendererInfo& i) { return i.renderer.Get(); }
int InfoIndex(const RendererInfo& i) { return i.lightmapIndex; }
glm::vec4 InfoOffsetScale(const RendererInfo& i) { return i.lightmapOffsetScale; }
int ModeOf(const SceneLightmapData& d) { return int(d.Mode()); }
// Returns a copy: a list a script fetched earlier stays as it was when SaveData clears and refills
// the member.
std::vector<RendererInfo> InfosOf(const SceneLightmapData& d) { return d.RendererInfos(); }
RendererInfo TerrainInfoOf(const SceneLightmapData& d) { return d.TerrainRendererInfo(); }
// Reduces each slot to its colour texture and keeps empty slots, so positions still match
// lightmapIndex. Lua counts from 1, so index 0 is the first element.
std::vector<Texture*> LightmapDataOf(const SceneLightmapData& d) {
    std::vector<Texture*> out;
    for (const LightmapData& data : d.Lightmaps()) out.push_back(data.lightmapColor.Get());
    return out;
}

// What SaveData recorded (or the template stored) is read-only to scripts; SaveData records anew.
void RegisterLightmapData(lua_State* L) {
    Class<RendererInfo>(L, "RendererInfo")
        .Property<&InfoRenderer>("renderer")
        .Property<&InfoIndex>("lightmapIndex")
        .Property<&InfoOffsetScale>("lightmapOffsetScale");
    using S = SceneLightmapData;
    Class<S>(L, "SceneLightmapData")
        .Method<&S::SaveData>("SaveData")
        .Property<&InfosOf>("m_RendererInfo")
        .Property<&S::LightmapCache>("lightmapCache")
        .Property<&LightmapDataOf>("lightmapData")
        .Property<&ModeOf>("lightmapsMode")
        .Property<&S::GetTerrain>("terrain")
        .Property<&TerrainInfoOf>("terrainRendererInfo");
}

WXHeadsMgr* HeadsInstance(Engine& engine) { return WXHeadsMgr::Instance(engine); }

void RegisterWXHeadsMgr(lua_State* L) {
    // Bound without a handle type: the manager is a component that belongs to the engine, so a
    // script never owns one and there is no New.
    Class<WXHeadsMgr>(L, "WXHeadsMgr")
        .StaticProperty<&HeadsInstance>("Instance")
        .Method<&WXHeadsMgr::GetWXHead>("GetWXHead")
        .Method<&WXHeadsMgr::SetShareQRTexture>("SetShareQRTexture")
        .Method<&WXHeadsMgr::ClearCache>("ClearCache");
}

} // namespace

// Everything registered goes into the given state, so each new script state needs its own call.
// ScriptTask comes first, as the loaders registered after it return such values.
void RegisterContentScriptApi(lua_State* L) {
    script::RegisterScriptTask(L);
    RegisterAssets(L);
    RegisterResourceMgr(L);
    RegisterHttpScriptApi(L);
    RegisterPoolScriptApi(L);
    RegisterLightmapData(L);
    RegisterWXHeadsMgr(L);
}

} // namespace lumbera
