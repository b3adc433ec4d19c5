#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiEvent.h"
#include "script/state/ScriptRef.h"
#include "ui/UIType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumbera {

class Sprite;

// The component every window carries: it binds the window to its script module's table and relays the
// window's moments (Awake, OnEnable, Start, OnDisable, OnDestroy) to it, keeps click handlers that scripts
// register on buttons of the window, and the sprites prepared with the window. The shell's own windows derive
// from it; one that overrides a moment replaces this step of that kind (and so does not call the table's hook).
class UIMonoBehaviour : public Component {
    LUMBERA_TYPE(UIMonoBehaviour, Component)
public:
    explicit UIMonoBehaviour(SceneObject& owner);
    ~UIMonoBehaviour() override;

    // Fields (templates set the first three).
    lumbera::UIType UIType = lumbera::UIType::WindowUI;
    std::string LuaName;
    std::vector<Ref<Sprite>> CacheSprites;
    script::ScriptTable UITable;
    int64_t GUID = 0;
    std::optional<std::string> UIPath;
    script::ScriptFunction CallOnClose; // a handler of one text, kept for scripts; the shell never calls it

    int32_t GetUIType() const { return static_cast<int32_t>(UIType); }
    void SetUIType(int32_t type) { UIType = static_cast<lumbera::UIType>(type); }

    Sprite* GetCacheSpriteByName(const std::string& name) const;
    Sprite* GetCacheSpriteByIndex(int32_t index) const;

    // Click handlers on a button of the window: func is called with (self, button object), or with the
    // button object alone when self is absent.
    void AddClickCall_L(SceneObject* btnGo, script::ScriptFunction func, script::ScriptTable self);
    void RemoveClickCall_L(SceneObject* btnGo, const script::ScriptFunction& func);
    void RemoveClickCallAll_L(SceneObject* btnGo);
    void ClearClickCall_L();
    // The button's listener: runs the handlers registered when the click began, skipping those removed since.
    void OnBtnClick_L(SceneObject* btnGo);
    // How many handlers the button has (0 without an entry), for tests.
    size_t ClickCallCount(const SceneObject* btnGo) const;

    // Closes the window through the window manager.
    void DoClose();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The creation step: sprites by name, then the script module's table and its "Awake".
    void CreateWindow();
    // Calls UITable[name](UITable, extra...) when the table is present.
    void CallTable(const char* name);

private:
    struct Registration {
        const void* key; // the function's identity
        script::ScriptFunction func;
        script::ScriptTable self;
    };
    struct ButtonCalls {
        uint64_t serial; // a new entry for the same button gets a new one
        std::vector<Registration> calls;
    };
    struct Listener {
        Ref<SceneObject> button;
        UiEvent<>::ListenerId id;
    };

    void LoadScript();
    ButtonCalls* CallsOf(const SceneObject* btnGo);

    std::unordered_map<std::string, Ref<Sprite>> m_cacheSprites;
    std::unordered_map<ObjectId, ButtonCalls> m_btnCalls_L;
    std::unordered_map<ObjectId, Listener> listeners_; // the one listener on each button's click
    uint64_t nextSerial_ = 0;
};

} // namespace lumbera
