#pragma once

#include "core/Singletion.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Canvas.h"
#include "ui/UIType.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Engine;
class ObjectTemplate;
class SceneObject;
class UIMonoBehaviour;

// Owns the UI canvas and every open window: opens window templates under the layer of their UIType, gives
// each a GUID, records it, tells the game manager, finds windows again and closes them one by one or per
// layer class. One per engine, made on first use; it finds the canvas at that moment.
class WindowMgr : public Singletion<WindowMgr> {
public:
    static constexpr int64_t kLastGUID = 9223372036854775806; // one below the largest: the counter wraps to 0

    explicit WindowMgr(Engine& engine);
    WindowMgr(const WindowMgr&) = delete;
    WindowMgr& operator=(const WindowMgr&) = delete;

    using Singletion<WindowMgr>::Instance;

    // Fields.
    Ref<Camera> UICamera; // the scene's main camera when the manager is made
    Ref<RectTransform> CanvasTrans;
    Ref<lumbera::Canvas> Canvas;
    Ref<RectTransform> UIMain;
    std::map<UIType, Ref<Transform>> m_UIParentCache;
    // An open window as recorded; path is its UIPath then, for lookups after the window itself is gone.
    struct OpenWindow {
        int64_t guid;
        Ref<UIMonoBehaviour> window;
        std::string path;
    };
    // Open windows in the order they were recorded.
    std::vector<OpenWindow> m_UIOpening;
    std::vector<int64_t> m_UIClosed;
    int64_t m_nextGUID = 0;
    bool m_setScreenRatio = false;

    void SetScreenRatio(bool reset);
    int64_t GetNextGUID();
    // Throws std::runtime_error when the window's template cannot be loaded (nothing is recorded then).
    UIMonoBehaviour* CreateUIByName(const std::string& uiName, bool onlyOne);
    UIMonoBehaviour* CreateUIByPath(const std::string& uiPath, bool onlyOne);
    UIMonoBehaviour* GetUIByGUID(int64_t uiGUID) const;
    UIMonoBehaviour* GetUIByName(const std::string& uiName) const;
    // The first recorded window of that path, even one destroyed without Close (null then).
    UIMonoBehaviour* GetUIByPath(const std::string& uiPath) const;
    void Close(int64_t uiGUID);
    void CloseAll(bool includeWarning);
    SceneObject* InstantiateUIObj(SceneObject* obj, Transform* parent, bool matchParent);
    void SetUIParent(RectTransform* uiRect, Transform* parent, bool matchParent);

private:
    // The window's template: the bundle's (or the package's built-in resource), else the shell's own.
    ObjectTemplate* LoadWindowTemplate(const std::string& uiPath, std::string_view assetName);
    // Re-parents and resets the placement; a window without a UI rectangle only gets parent and scale.
    void Place(Transform& transform, Transform* parent, bool matchParent);
    const Ref<UIMonoBehaviour>* FindOpen(int64_t uiGUID) const;
    void EraseOpen(int64_t uiGUID);

    Engine* engine_;
};

} // namespace lumbera
