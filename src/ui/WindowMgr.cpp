/*
 * Turns a window path into a live window and keeps the list of those that are open. CreateUIByPath
 * loads a template, instantiates it, places it under the layer of its UIType, gives it a GUID,
 * records it and then tells GameMgr. Lookups and closing work on the same list, whose entries hold
 * Refs and so may outlive their windows. GameMgr's open and close handlers may change the list or
 * destroy windows, so the code takes copies and checks Refs again after calling them.
 */
#include "ui/WindowMgr.h"

#include "base/VectorText.h"
#include "content/ResourceMgr.h"
#include "core/GameMgr.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/BuiltinWindows.h"
#include "ui/ScreenRatioInfo.h"
#include "ui/UIMonoBehaviour.h"

#include <stdexcept>

namespace lumbera {

WindowMgr::WindowMgr(Engine& engine) : engine_(&engine) {
    SceneObject* canvas = engine.FindByName("Canvas");
    if (!canvas) {
        // Without a canvas the manager still exists, but its references stay null and its layer
        // cache empty, so windows are placed without a parent.
        engine.GetLog().Error("UIRoot not found");
        return;
    }
    CanvasTrans = Cast<RectTransform>(&canvas->GetTransform());
    Canvas = canvas->GetComponent<lumbera::Canvas>();
    UICamera = Camera::Main(engine);
    Transform* main = canvas->GetTransform().Find("Main");
    UIMain = Cast<RectTransform>(main);
    for (int i = 0; i < kUITypeCount; ++i) {
        const auto type = static_cast<UIType>(i);
        // A missing layer is stored as null, and its windows then get no parent.
        m_UIParentCache[type] = main ? main->Find(UITypeName(type)) : nullptr;
    }
}

int64_t WindowMgr::GetNextGUID() {
    // The counter is raised before it is returned, so the first GUID is 1. After kLastGUID comes
    // 0, then 1 again, which avoids signed overflow.
    m_nextGUID = m_nextGUID == kLastGUID ? 0 : m_nextGUID + 1;
    return m_nextGUID;
}

UIMonoBehaviour* WindowMgr::CreateUIByName(const std::string& uiName, bool onlyOne) {
    return CreateUIByPath("UI/" + uiName, onlyOne);
}

ObjectTemplate* WindowMgr::LoadWindowTemplate(const std::string& uiPath, std::string_view assetName) {
    // The built-in template is fetched first because it decides how the bundle is asked. A
    // template from the bundle still wins over it.
    ObjectTemplate* builtin = BuiltinWindowTemplate(*engine_, uiPath);
    ResourceMgr& resources = ResourceMgr::Instance(*engine_);
    // A package without its own template of a shell window is no fault worth a warning.
    if (auto* t = builtin ? resources.LoadAssetIfPresent<ObjectTemplate>(uiPath, assetName)
                          : resources.LoadAsset<ObjectTemplate>(uiPath, assetName))
        return t;
    return builtin;
}

UIMonoBehaviour* WindowMgr::CreateUIByPath(const std::string& uiPath, bool onlyOne) {
    if (onlyOne) {
        if (UIMonoBehaviour* open = GetUIByPath(uiPath)) {
            if (!open->GetSceneObject().ActiveSelf()) open->GetSceneObject().SetActive(true);
            return open;
        }
    }
    // The whole path names the bundle and its last part the asset: "UI/UISimpleMsg" gives the
    // asset "UISimpleMsg". A path without a slash serves as both. The view points into uiPath and
    // must not outlive it.
    const size_t slash = uiPath.rfind('/');
    const std::string_view assetName =
        slash == std::string::npos ? std::string_view(uiPath) : std::string_view(uiPath).substr(slash + 1);
    ObjectTemplate* tmpl = LoadWindowTemplate(uiPath, assetName);
    if (!tmpl)
        throw std::runtime_error("Cannot open window '" + uiPath + "': no template '" + std::string(assetName) +
                                 "' in bundle '" + uiPath + "'");
    SceneObject* copy = tmpl->Instantiate(nullptr);
    if (!copy) throw std::runtime_error("Cannot open window '" + uiPath + "': its template could not be instantiated");
    Ref<SceneObject> alive(copy);
    auto* ui = copy->GetComponent<UIMonoBehaviour>();
    // A template without a window component still opens, with a plain UIMonoBehaviour added to it.
    if (!ui) ui = copy->AddComponent<UIMonoBehaviour>();
    // Its creation step may have closed or destroyed it already.
    if (!alive.Alive() || !ui || ui->IsDestroyed()) return nullptr;
    // Held as a Ref because the open handler below may destroy the window; the caller then gets
    // null.
    Ref<UIMonoBehaviour> window(ui);
    Place(copy->GetTransform(), m_UIParentCache[ui->UIType].Get(), true);
    const int64_t guid = GetNextGUID();
    ui->GUID = guid;
    ui->UIPath = uiPath;
    // Once the counter has wrapped, an old entry may carry this GUID. Removing it makes lookups
    // find the new window.
    EraseOpen(guid);
    // Recorded before the handler runs, so that the handler can already find or close the window
    // by its GUID.
    m_UIOpening.push_back(OpenWindow{guid, window, uiPath});
    GameMgr::Instance(*engine_)->OnUIOpen(ui);
    return window.Get();
}

const Ref<UIMonoBehaviour>* WindowMgr::FindOpen(int64_t uiGUID) const {
    // The returned pointer refers into the list and becomes invalid when an entry is added or
    // erased.
    for (const OpenWindow& e : m_UIOpening)
        if (e.guid == uiGUID) return &e.window;
    return nullptr;
}

void WindowMgr::EraseOpen(int64_t uiGUID) {
    std::erase_if(m_UIOpening, [uiGUID](const OpenWindow& e) { return e.guid == uiGUID; });
}

UIMonoBehaviour* WindowMgr::GetUIByGUID(int64_t uiGUID) const {
    const Ref<UIMonoBehaviour>* window = FindOpen(uiGUID);
    return window ? window->Get() : nullptr;
}

UIMonoBehaviour* WindowMgr::GetUIByName(const std::string& uiName) const { return GetUIByPath("UI/" + uiName); }

UIMonoBehaviour* WindowMgr::GetUIByPath(const std::string& uiPath) const {
    // Dead windows take part: the first entry of the path decides even when its window is gone (null then).
    for (const OpenWindow& e : m_UIOpening) {
        // A live window is compared by its present UIPath, which may have changed since it opened;
        // the recorded path serves only once the window is gone.
        if (const UIMonoBehaviour* window = e.window.Get()) {
            if (window->UIPath && *window->UIPath == uiPath) return e.window.Get();
        } else if (e.path == uiPath) {
            return nullptr;
        }
    }
    return nullptr;
}

void WindowMgr::Close(int64_t uiGUID) {
    if (const Ref<UIMonoBehaviour>* found = FindOpen(uiGUID)) {
        if (UIMonoBehaviour* window = found->Get()) {
            // A copy of the Ref, because the handler may change the list and leave found dangling.
            // The window is destroyed only if it survives the handler.
            Ref<UIMonoBehaviour> keep = *found;
            GameMgr::Instance(*engine_)->OnUIClose(window);
            if (UIMonoBehaviour* still = keep.Get()) engine_->Destroy(&still->GetSceneObject());
        }
    }
    // Runs for a dead window too, which clears its entry; an unknown GUID erases nothing.
    EraseOpen(uiGUID);
}

void WindowMgr::CloseAll(bool includeWarning) {
    // A copy: the game table's close handler may open or close windows meanwhile.
    const auto opening = m_UIOpening;
    for (const OpenWindow& e : opening) {
        const Ref<UIMonoBehaviour>& ref = e.window;
        UIMonoBehaviour* window = ref.Get();
        if (!window) continue;
        // The banner and loading layers, 3 and 4, are left open. Without includeWarning only
        // SceneUI and WindowUI windows close.
        if (static_cast<int>(window->UIType) >= static_cast<int>(UIType::BannerUI)) continue;
        if (window->UIType == UIType::WarningUI && !includeWarning) continue;
        GameMgr::Instance(*engine_)->OnUIClose(window);
        if (UIMonoBehaviour* still = ref.Get()) engine_->Destroy(&still->GetSceneObject());
        m_UIClosed.push_back(e.guid);
    }
    // Erasing by GUID, rather than clearing the list, keeps the entries of windows that a close
    // handler opened meanwhile.
    for (int64_t guid : m_UIClosed) EraseOpen(guid);
    m_UIClosed.clear();
}

SceneObject* WindowMgr::InstantiateUIObj(SceneObject* obj, Transform* parent, bool matchParent) {
    if (!obj || obj->IsDestroyed()) return nullptr;
    SceneObject* copy = engine_->Instantiate(*obj, nullptr);
    if (!copy) return nullptr;
    Place(copy->GetTransform(), parent, matchParent);
    return copy;
}

void WindowMgr::SetUIParent(RectTransform* uiRect, Transform* parent, bool matchParent) {
    if (uiRect && !uiRect->IsDestroyed()) Place(*uiRect, parent, matchParent);
}

void WindowMgr::Place(Transform& transform, Transform* parent, bool matchParent) {
    if (parent && parent->IsDestroyed()) parent = nullptr;
    transform.SetParent(parent, true);
    // Set after the parent changes, so the local scale is 1 whatever the re-parenting did to it.
    transform.SetLocalScale({1.0f, 1.0f, 1.0f});
    auto* rect = Cast<RectTransform>(&transform);
    if (!rect) return;
    if (matchParent) {
        // Zero offsets put the edges on the anchors, so a window with stretched anchors fills its
        // layer.
        rect->SetOffsetMax({0.0f, 0.0f});
        rect->SetOffsetMin({0.0f, 0.0f});
    }
    rect->SetAnchoredPosition3D({0.0f, 0.0f, 0.0f});
}

void WindowMgr::SetScreenRatio(bool reset) {
    // After the first call only a reset applies the ratio again.
    if (!reset && m_setScreenRatio) return;
    m_setScreenRatio = true;
    ScreenRatioInfo& info = ScreenRatioInfo::Of(*engine_);
    info.Set(*engine_);
    RectTransform* canvas = CanvasTrans.Get();
    // For the canvas scaler, 0 scales by the width alone and 1 by the height alone.
    if (auto* scaler = canvas ? canvas->GetSceneObject().GetComponent<CanvasScaler>() : nullptr)
        scaler->SetMatchWidthOrHeight(info.CanvasMatchWidth ? 0.0f : 1.0f);
    // Main is inset only when the canvas follows the height; in the other case its offsets are
    // left as they are.
    if (info.CanvasMatchWidth) return;
    glm::vec2 offsetMin, offsetMax;
    info.GetRectOffset(info.ScreenPxOffset, offsetMin, offsetMax);
    engine_->GetLog().Info(VectorText(offsetMin) + "," + VectorText(offsetMax));
    if (RectTransform* main = UIMain.Get()) {
        main->SetOffsetMin(offsetMin);
        main->SetOffsetMax(offsetMax);
    }
}

} // namespace lumbera
