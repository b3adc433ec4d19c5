#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/FrameTask.h"
#include "ui/UIMonoBehaviour.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumbera {

class Engine;
class PacketCallback;
class PacketInfo;

// The one waiting overlay of an engine, open while the client waits for a server's answer. It closes when
// one of the awaited command ids is dispatched, when its time-out runs out, or on EndLoading. The window
// covers the screen at once; its "LoadingPanel" shows only half a second after the window is enabled, so
// quick answers do not flash an animation.
class UINetLoading : public UIMonoBehaviour {
    LUMBERA_TYPE(UINetLoading, UIMonoBehaviour)
public:
    static constexpr const char* kWindowName = "UINetLoading";
    static constexpr const char* kPanelName = "LoadingPanel";
    static constexpr double kShowAnimDelay = 0.5;

    using UIMonoBehaviour::UIMonoBehaviour;

    float m_timeOut = 0; // seconds; 0 or less: none
    std::optional<std::vector<int32_t>> m_protoListenTo;
    Ref<SceneObject> m_loadingAnim;

    // Opens the overlay, or re-arms the open one: its awaited ids are replaced and its time-out restarts.
    // Throws std::runtime_error when the window "UINetLoading" has no UINetLoading (nothing stays open then).
    static void StartLoading(Engine& engine, float timeout, std::optional<std::vector<int32_t>> protos);
    static void StartLoading(Engine& engine, std::optional<std::vector<int32_t>> protos) {
        StartLoading(engine, 0.0f, std::move(protos));
    }
    static void StartLoading(Engine& engine, float timeout) { StartLoading(engine, timeout, std::nullopt); }
    // Waits for command id 0, without a time-out.
    static void StartLoading(Engine& engine) { StartLoading(engine, 0.0f, std::vector<int32_t>{0}); }
    // Ends the open overlay; nothing when none is open.
    static void EndLoading(Engine& engine);
    // m_loadingNow: the open overlay, null once its window has been destroyed or is about to be.
    static UINetLoading* LoadingNow(Engine& engine);

    // Stops the time-out and removes the answer handler from every awaited id.
    void ClearData();
    void _EndLoading();
    void OnServerProto(const PacketInfo& packet);
    void DelayShowLoadingAnim();

    // The handler registered for the awaited ids; equal for every call on the same overlay.
    PacketCallback AnswerHandler();

    // Hides the panel and shows it again after the delay; replaces the script table's "OnEnable".
    void OnEnable() override;
    // Nothing happens at the start: the script table's "Start" is not called.
    void Start() override {}
    // A window closed by other means (e.g. closing every window) must not leave handlers behind.
    void OnDestroy() override;

private:
    static FrameTask TimeOut(Ref<UINetLoading> overlay, double seconds);
};

} // namespace lumbera
