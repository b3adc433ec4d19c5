/*
 * Binds a window to the table made by its script module and passes the window's moments on to it.
 * Awake runs CreateWindow, which indexes the sprites and has LoadScript fill UITable and call the
 * script's "Awake"; the later hooks go through CallTable and do nothing while UITable is absent.
 * Click handlers use two maps keyed by object id: m_btnCalls_L holds the script functions, and
 * listeners_ holds the one listener per button, which stays until OnDestroy even when the handlers
 * are gone.
 */
#include "ui/UIMonoBehaviour.h"

#include "core/LuaUtil.h"
#include "core/MonoSingletion.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "script/state/ScriptHost.h"
#include "ui/WindowMgr.h"

#include <algorithm>

namespace lumbera {

using script::ScriptFunction;
using script::ScriptTable;
using script::ScriptValue;

namespace {

// `require(name)` in the engine's script state, its value when it is a table. A missing script is the
// host's error, which reaches the caller.
ScriptTable Require(Engine& engine, const std::string& name) {
    script::ScriptState* state = FindOrCreateComponent<script::ScriptHost>(engine)->State();
    // Without an open script state the result is an absent table, which LoadScript treats as a
    // window without a script.
    if (!state || !state->IsOpen()) return {};
    ScriptFunction require = state->GetGlobalFunction("require");
    const ScriptValue args[] = {name};
    return require.CallForTable(args);
}

// table.New() when it is a function, else nothing.
std::optional<ScriptTable> CallNew(const ScriptTable& table) {
    ScriptFunction fn = table.GetFunction("New");
    // Nullopt means there is no "New"; a "New" that yields no table gives an absent table instead,
    // so LoadScript can tell the two cases apart.
    if (fn.Absent()) return std::nullopt;
    return fn.CallForTable();
}

} // namespace

UIMonoBehaviour::UIMonoBehaviour(SceneObject& owner) : Component(owner) {}

UIMonoBehaviour::~UIMonoBehaviour() = default;

Sprite* UIMonoBehaviour::GetCacheSpriteByName(const std::string& name) const {
    auto it = m_cacheSprites.find(name);
    return it == m_cacheSprites.end() ? nullptr : it->second.Get();
}

Sprite* UIMonoBehaviour::GetCacheSpriteByIndex(int32_t index) const {
    // With three sprites, indices 0 to 2 are read; -1 and 3 give null.
    if (index < 0 || static_cast<size_t>(index) >= CacheSprites.size()) return nullptr;
    return CacheSprites[static_cast<size_t>(index)].Get();
}

// The pointer holds until the entry is erased, which a running handler can cause, so OnBtnClick_L
// looks the entry up again before each call.
UIMonoBehaviour::ButtonCalls* UIMonoBehaviour::CallsOf(const SceneObject* btnGo) {
    if (!btnGo) return nullptr;
    auto it = m_btnCalls_L.find(btnGo->Id());
    return it == m_btnCalls_L.end() ? nullptr : &it->second;
}

size_t UIMonoBehaviour::ClickCallCount(const SceneObject* btnGo) const {
    if (!btnGo) return 0;
    auto it = m_btnCalls_L.find(btnGo->Id());
    return it == m_btnCalls_L.end() ? 0 : it->second.calls.size();
}

// Handlers are told apart by function address. Adding f with self a and then f with self b leaves
// one registration, in its old place, that calls f with b.
void UIMonoBehaviour::AddClickCall_L(SceneObject* btnGo, ScriptFunction func, ScriptTable self) {
    if (!btnGo || btnGo->IsDestroyed()) return;
    auto* button = btnGo->GetComponent<Button>();
    if (!button) {
        GetEngine().GetLog().Warning("AddClick_L: '" + btnGo->Name() + "' in window '" + GetSceneObject().Name() +
                                     "' has no Button component");
        return;
    }
    const void* key = func.Address();
    if (!key) return; // no function to call
    auto [it, added] = m_btnCalls_L.try_emplace(btnGo->Id());
    if (added) {
        // An entry made again after a removal gets a higher serial, which is how a click in
        // progress notices the change.
        it->second.serial = ++nextSerial_;
        if (!listeners_.contains(btnGo->Id())) {
            Ref<UIMonoBehaviour> me(this);
            Ref<SceneObject> target(btnGo);
            // Both captures are Refs: a click after the window is gone does nothing, and a
            // destroyed button arrives as null and finds no entry.
            const auto id = button->OnClick().AddListener([me, target] {
                if (UIMonoBehaviour* window = me.Get()) window->OnBtnClick_L(target.Get());
            });
            listeners_[btnGo->Id()] = Listener{target, id};
        }
    }
    std::vector<Registration>& calls = it->second.calls;
    auto same = std::find_if(calls.begin(), calls.end(), [key](const Registration& r) { return r.key == key; });
    if (same != calls.end())
        same->self = std::move(self);
    else
        calls.push_back(Registration{key, std::move(func), std::move(self)});
}

void UIMonoBehaviour::RemoveClickCall_L(SceneObject* btnGo, const ScriptFunction& func) {
    ButtonCalls* entry = CallsOf(btnGo);
    if (!entry) return;
    // Registered keys are never null, so an absent function removes nothing. The entry and its
    // serial stay even when its last handler goes.
    const void* key = func.Address();
    // A handler running now keeps its function alive through the click's own snapshot until it returns.
    std::erase_if(entry->calls, [key](const Registration& r) { return r.key == key; });
}

void UIMonoBehaviour::RemoveClickCallAll_L(SceneObject* btnGo) {
    if (!btnGo) return;
    // The button keeps the listener: registering again must not add a second one.
    m_btnCalls_L.erase(btnGo->Id());
}

// The listeners stay on their buttons; a click then finds no entry and returns.
void UIMonoBehaviour::ClearClickCall_L() { m_btnCalls_L.clear(); }

// Walks a copy of the handler list but checks each one against the live entry. With A, B and C
// registered, if A removes B and adds D, this click runs A and C, and D waits for the next one.
void UIMonoBehaviour::OnBtnClick_L(SceneObject* btnGo) {
    ButtonCalls* entry = CallsOf(btnGo);
    if (!entry || entry->calls.empty()) return;
    const uint64_t serial = entry->serial;
    // The snapshot holds the functions, so one released by a handler stays callable until its call ends.
    std::vector<std::pair<const void*, ScriptFunction>> snapshot;
    snapshot.reserve(entry->calls.size());
    for (const Registration& r : entry->calls) snapshot.emplace_back(r.key, r.func);
    Ref<SceneObject> button(btnGo);
    for (const auto& [key, func] : snapshot) {
        // An earlier handler may have destroyed the button.
        if (!button.Alive()) return;
        entry = CallsOf(btnGo);
        if (!entry || entry->serial != serial) return; // all handlers of the button were removed meanwhile
        auto it = std::find_if(entry->calls.begin(), entry->calls.end(),
                               [key = key](const Registration& r) { return r.key == key; });
        if (it == entry->calls.end()) continue; // removed before its turn
        // Taken from the live registration, so a self replaced earlier in this click is used; the
        // copy keeps it valid if the handler removes itself.
        const ScriptTable self = it->self;
        if (self.Absent()) {
            const ScriptValue args[] = {static_cast<Object*>(btnGo)};
            func.Call(args);
        } else {
            const ScriptValue args[] = {self.Arg(), static_cast<Object*>(btnGo)};
            func.Call(args);
        }
    }
}

void UIMonoBehaviour::DoClose() { WindowMgr::Instance(GetEngine()).Close(GUID); }

void UIMonoBehaviour::CallTable(const char* name) {
    if (UITable.Absent()) return;
    const ScriptTable table = UITable; // the hook may release UITable
    LuaUtil::CallLuaFunction(table, name, {table.Arg()});
}

void UIMonoBehaviour::CreateWindow() {
    m_cacheSprites.clear();
    // Destroyed sprites are skipped, and of several with the same name the last one wins.
    for (const Ref<Sprite>& s : CacheSprites)
        if (Sprite* sprite = s.Get()) m_cacheSprites[sprite->Name()] = s;
    m_btnCalls_L.clear();
    if (LuaName.empty()) return;
    // "Shop" becomes "UI/Shop", while "Hall/Shop" stays as it is. The result is stored back, so a
    // second run does not add the prefix twice.
    if (LuaName.find('/') == std::string::npos) LuaName = "UI/" + LuaName;
    LoadScript();
}

void UIMonoBehaviour::LoadScript() {
    Engine& engine = GetEngine();
    ScriptTable module = Require(engine, LuaName);
    if (module.Absent()) return;
    if (std::optional<ScriptTable> made = CallNew(module)) {
        UITable = std::move(*made);
    } else {
        // Windows that fall back to the module's own table share its state, because require
        // returns the same loaded table each time.
        engine.GetLog().Warning("UI Lua not has new() function, will use the default table");
        UITable = module;
    }
    module.Reset(); // the module stays loaded; UITable keeps it when it is the window's table
    if (UITable.Absent()) engine.GetLog().Error("UI Lua must return uiTable");
    ScriptTable utils = Require(engine, "Utils/ViewUtils");
    // This comes before the UITable check below, so a missing utility module throws even when the
    // window's own table is absent.
    if (utils.Absent()) throw std::runtime_error("Utils/ViewUtils must return a table (window " + LuaName + ")");
    if (std::optional<ScriptTable> made = CallNew(utils)) utils = std::move(*made);
    if (UITable.Absent()) return;
    // "Awake" receives the table, this component, the window object and the utilities; the other
    // hooks receive the table alone.
    const ScriptTable table = UITable;
    LuaUtil::CallLuaFunction(
        table, "Awake",
        {table.Arg(), static_cast<Object*>(this), static_cast<Object*>(&GetSceneObject()), utils.Arg()});
}

void UIMonoBehaviour::Awake() { CreateWindow(); }

void UIMonoBehaviour::OnEnable() { CallTable("OnEnable"); }

void UIMonoBehaviour::Start() { CallTable("Start"); }

void UIMonoBehaviour::OnDisable() { CallTable("OnDisable"); }

// The handlers go first, then the listeners on buttons that still exist, since a button may
// outlive the window. UITable is released last because CallTable needs it for the script's
// "OnDestroy".
void UIMonoBehaviour::OnDestroy() {
    ClearClickCall_L();
    for (auto& [id, listener] : listeners_)
        if (SceneObject* button = listener.button.Get())
            if (auto* b = button->GetComponent<Button>()) b->OnClick().RemoveListener(listener.id);
    listeners_.clear();
    CallTable("OnDestroy");
    UITable.Reset();
}

} // namespace lumbera
