/*
 * Binds the core's classes to a script state through three register functions, which
 * RegisterCoreScriptApi runs together. In each binding the template argument picks the C++
 * function and the string is the name scripts use. Small free functions stand in between where the
 * script form differs from the C++ one, taking the manager, the engine or a Ref as their first
 * argument.
 */
#include "core/script_api.h"

#include "core/AppConst.h"
#include "core/GameMgr.h"
#include "core/LuaExtensions.h"
#include "script/binding/Binding.h"

namespace lumbera {

namespace {

using script::Class;

// GameMgr members whose script form differs from the C++ one.
GameMgr* Instance(Engine& engine) { return GameMgr::Instance(engine); }
// Free functions that take the manager first are bound with Method just like real members, so
// scripts see no difference.
void OnUIOpen(GameMgr& g, Component* ui) { g.OnUIOpen(ui); }
void OnUIClose(GameMgr& g, Component* ui) { g.OnUIClose(ui); }
// The optional is passed through both ways, which keeps an unset parameter apart from an empty
// string.
std::optional<std::string> GetIntentParam(GameMgr& g) { return g.IntentParam; }
void SetIntentParam(GameMgr& g, std::optional<std::string> v) { g.IntentParam = std::move(v); }

// Instance is a property, so scripts read it without a call and then use the methods on what it
// gives. Renaming a C++ member is harmless to scripts as long as the string stays the same.
void RegisterGameMgr(lua_State* L) {
    Class<GameMgr>(L, "GameMgr")
        .StaticProperty<&Instance>("Instance")
        .Method<&GameMgr::StartGame>("StartGame")
        .Method<&GameMgr::PreloadUObjectEnqueue>("PreloadUObjectEnqueue")
        .Method<&OnUIOpen>("OnUIOpen")
        .Method<&OnUIClose>("OnUIClose")
        .Method<&GameMgr::OnNativeMsgGet>("OnNativeMsgGet")
        .Method<&GameMgr::GetAndroidOAID>("GetAndroidOAID")
        .Method<&GameMgr::GetIMEI>("GetIMEI")
        .Method<&GameMgr::OnGetImei>("OnGetImei")
        .Method<&GameMgr::setBuglyDefaultConfig>("setBuglyDefaultConfig")
        .Property<&GetIntentParam, &SetIntentParam>("IntentParam");
}

// Targets that only need to be alive come in as Ref (nil or destroyed reads as absent); targets that must be
// present come in as pointers, so an absent one is the script's error.
SceneObject* Raw(const Ref<SceneObject>& r) { return r.Get(); }
Component* Raw(const Ref<Component>& r) { return r.Get(); }

// The C++ SetPos and OnSetActive take any Object, while a Ref here names one type. Each therefore
// has a scene object form and a component form, and both are bound under one script name.
void SetPosObject(Ref<SceneObject> t, float x, float y, float z) { LuaExtensions::SetPos(Raw(t), x, y, z); }
void SetPosComponent(Ref<Component> t, float x, float y, float z) { LuaExtensions::SetPos(Raw(t), x, y, z); }
void SetSize(Ref<Component> t, float x, float y) { LuaExtensions::SetSize(Raw(t), x, y); }
void OnSetActiveObject(Ref<SceneObject> t, bool a) { LuaExtensions::OnSetActive(Raw(t), a); }
void OnSetActiveComponent(Ref<Component> t, bool a) { LuaExtensions::OnSetActive(Raw(t), a); }
// Any engine object: scene objects, components and every kind of asset.
bool IsNull(Ref<Object> t) { return LuaExtensions::IsNull(t.Get()); }
bool IsActive(Ref<Component> t) { return LuaExtensions::IsActive(Raw(t)); }

// Gives the binding a type to hang the static functions on; it carries no data and nothing here
// makes one.
struct LuaExtensionsApi {};

// Whether a member is bound through a Ref wrapper or directly decides what an absent target does.
// SetSize goes through a wrapper and is skipped quietly, while SetScale takes the pointer and is
// an error, so moving a member from one form to the other changes what scripts see.
void RegisterLuaExtensions(lua_State* L) {
    Class<LuaExtensionsApi>(L, "LuaExtensions")
        .Static<&SetPosObject, &SetPosComponent>("SetPos")
        .Static<&SetSize>("SetSize")
        .Static<&LuaExtensions::SetAnchPos>("SetAnchPos")
        .Static<&LuaExtensions::SetAnchorMin>("SetAnchorMin")
        .Static<&LuaExtensions::SetAnchorMax>("SetAnchorMax")
        .Static<&LuaExtensions::SetOffsetMin>("SetOffsetMin")
        .Static<&LuaExtensions::SetOffsetMax>("SetOffsetMax")
        .Static<&LuaExtensions::SetAnchPivot>("SetAnchPivot")
        .Static<&LuaExtensions::SetScale>("SetScale")
        .Static<&LuaExtensions::AddPos>("AddPos")
        .Static<&LuaExtensions::SetRotation>("SetRotation")
        .Static<&LuaExtensions::AddRotation>("AddRotation")
        .Static<&OnSetActiveObject, &OnSetActiveComponent>("OnSetActive")
        .Static<&IsNull>("IsNull")
        .Static<&IsActive>("IsActive");
}

// Build constants read-only; the three run-time fields read and written.
template <auto V> auto Constant() { return V; }
// These text constants need getters of their own, which hand out a std::string copy, while the
// other constants use the Constant template.
std::string LuaTempDir() { return AppConst::LuaTempDir; }
std::string ExtName() { return AppConst::ExtName; }
std::string AssetDir() { return AppConst::AssetDir; }
// The run-time fields live in the engine's AppConst singleton, so each engine has its own values.
// The singleton is made on first use, which may be one of these calls.
std::string GetUserId(Engine& e) { return e.Singleton<AppConst>().UserId; }
void SetUserId(Engine& e, std::string v) { e.Singleton<AppConst>().UserId = std::move(v); }
int GetSocketPort(Engine& e) { return e.Singleton<AppConst>().SocketPort; }
void SetSocketPort(Engine& e, int v) { e.Singleton<AppConst>().SocketPort = v; }
std::string GetSocketAddress(Engine& e) { return e.Singleton<AppConst>().SocketAddress; }
void SetSocketAddress(Engine& e, std::string v) { e.Singleton<AppConst>().SocketAddress = std::move(v); }

// A tag type for the binding, as with LuaExtensionsApi.
struct AppConstApi {};

// A property bound with one function can only be read; one bound with a getter and a setter can be
// written too. Adding a setter to a constant would need a field to store it in.
void RegisterAppConst(lua_State* L) {
    Class<AppConstApi>(L, "AppConst")
        .StaticProperty<&Constant<AppConst::DebugMode>>("DebugMode")
        .StaticProperty<&Constant<AppConst::ExampleMode>>("ExampleMode")
        .StaticProperty<&Constant<AppConst::IsUseAB>>("IsUseAB")
        .StaticProperty<&Constant<AppConst::UpdateMode>>("UpdateMode")
        .StaticProperty<&Constant<AppConst::LuaByteMode>>("LuaByteMode")
        .StaticProperty<&Constant<AppConst::LuaBundleMode>>("LuaBundleMode")
        .StaticProperty<&Constant<AppConst::TimerInterval>>("TimerInterval")
        .StaticProperty<&Constant<AppConst::GameFrameRate>>("GameFrameRate")
        .StaticProperty<&LuaTempDir>("LuaTempDir")
        .StaticProperty<&ExtName>("ExtName")
        .StaticProperty<&AssetDir>("AssetDir")
        .StaticProperty<&GetUserId, &SetUserId>("UserId")
        .StaticProperty<&GetSocketPort, &SetSocketPort>("SocketPort")
        .StaticProperty<&GetSocketAddress, &SetSocketAddress>("SocketAddress");
}

} // namespace

// Registers into the given state alone, so a new lua_State needs its own call before its scripts
// use these names.
void RegisterCoreScriptApi(lua_State* L) {
    RegisterGameMgr(L);
    RegisterLuaExtensions(L);
    RegisterAppConst(L);
}

} // namespace lumbera
