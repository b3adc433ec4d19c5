#include "ui/UINetLoading.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tasks/TaskScheduler.h"
#include "net/NetPacketCenter.h"
#include "net/PacketCallback.h"
#include "ui/WindowMgr.h"

#include <stdexcept>

namespace lumbera {

namespace {

// The engine's open overlay; a Ref, so a destroyed window reads as none.
struct LoadingNowSlot {
    Ref<UINetLoading> overlay;
};

Ref<UINetLoading>& Current(Engine& engine) { return engine.Singleton<LoadingNowSlot>().overlay; }

// The identity of the answer handler's method, shared by every overlay.
constexpr char kOnServerProto = 0;

} // namespace

UINetLoading* UINetLoading::LoadingNow(Engine& engine) {
    UINetLoading* overlay = Current(engine).Get();
    // A window closed by other means goes at the end of the frame; it is no longer the one to re-arm.
    if (overlay && (overlay->IsDestroyPending() || overlay->GetSceneObject().IsDestroyPending())) return nullptr;
    return overlay;
}

void UINetLoading::StartLoading(Engine& engine, float timeout, std::optional<std::vector<int32_t>> protos) {
    UINetLoading* overlay = LoadingNow(engine);
    if (overlay) {
        overlay->ClearData();
        overlay->StopAllTasks();
    } else {
        WindowMgr& windows = WindowMgr::Instance(engine);
        UIMonoBehaviour* ui = windows.CreateUIByName(kWindowName, true);
        overlay = Cast<UINetLoading>(ui);
        if (!overlay) {
            if (ui) windows.Close(ui->GUID);
            throw std::runtime_error("Cannot start the loading overlay: the window 'UI/UINetLoading' has no "
                                     "UINetLoading");
        }
        Current(engine) = overlay;
    }
    NetPacketCenter& center = engine.Singleton<NetPacketCenter>();
    if (protos)
        for (int32_t id : *protos) center.RegisterRequest(id, overlay->AnswerHandler());
    overlay->m_timeOut = timeout;
    overlay->m_protoListenTo = std::move(protos);
    if (overlay->m_timeOut > 0) overlay->StartTask(TimeOut(Ref<UINetLoading>(overlay), overlay->m_timeOut));
}

void UINetLoading::EndLoading(Engine& engine) {
    if (UINetLoading* overlay = LoadingNow(engine)) overlay->_EndLoading();
}

FrameTask UINetLoading::TimeOut(Ref<UINetLoading> overlay, double seconds) {
    co_await Seconds{seconds};
    if (UINetLoading* o = overlay.Get()) o->_EndLoading();
}

PacketCallback UINetLoading::AnswerHandler() {
    // Through a Ref: a dispatch that already took this handler may still call it after the window is gone.
    Ref<UINetLoading> me(this);
    return PacketCallback(this, &kOnServerProto, [me](const PacketInfo& packet) {
        if (UINetLoading* overlay = me.Get()) overlay->OnServerProto(packet);
    });
}

void UINetLoading::ClearData() {
    StopAllTasks();
    if (!m_protoListenTo || m_protoListenTo->empty()) return;
    NetPacketCenter& center = GetEngine().Singleton<NetPacketCenter>();
    const PacketCallback handler = AnswerHandler();
    for (int32_t id : *m_protoListenTo) center.UnRegisterRequest(id, handler);
    // Removed once: a later clear (the window's destruction) must not remove them again.
    m_protoListenTo.reset();
}

void UINetLoading::_EndLoading() {
    Engine& engine = GetEngine();
    Ref<UINetLoading> me(this);
    ClearData();
    if (Current(engine) == me) Current(engine).Reset();
    DoClose();
}

void UINetLoading::OnServerProto(const PacketInfo& /*packet*/) { _EndLoading(); }

void UINetLoading::OnEnable() {
    Transform* panel = GetTransform().Find(kPanelName);
    m_loadingAnim = panel ? &panel->GetSceneObject() : nullptr;
    SceneObject* anim = m_loadingAnim.Get();
    if (!anim) return;
    anim->SetActive(false);
    // A show left over from an earlier enable would cut this one's delay short.
    GetEngine().Tasks().CancelInvokes(Id());
    Invoke([this] { DelayShowLoadingAnim(); }, kShowAnimDelay);
}

void UINetLoading::DelayShowLoadingAnim() {
    if (SceneObject* anim = m_loadingAnim.Get()) anim->SetActive(true);
}

void UINetLoading::OnDestroy() {
    ClearData();
    UIMonoBehaviour::OnDestroy();
}

} // namespace lumbera
