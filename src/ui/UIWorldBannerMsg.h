#pragma once

#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"
#include "engine/tween/TweenId.h"
#include "engine/ui/Text.h"
#include "ui/UIMonoBehaviour.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace lumbera {

class Engine;

// The application-wide scrolling news banner: queued messages scroll one after another from right to left
// through the window's masked strip, each a set number of times, and the banner hides once the queue is empty.
// There is at most one banner per engine; its state is shared (static for scripts) and lives in the engine.
class UIWorldBannerMsg : public UIMonoBehaviour {
    LUMBERA_TYPE(UIWorldBannerMsg, UIMonoBehaviour)
public:
    static constexpr const char* kWindowName = "UIWorldBannerMsg";
    static constexpr const char* kTextPath = "MainPanel/Mask/Txt_Msg";
    // Local x of the text at the start of each pass, and the strip's left edge.
    static constexpr float kStartX = 450.0f;
    static constexpr float kLeftEdge = 0.0f;

    // The banner's shared state, one per engine.
    struct State {
        Ref<UIWorldBannerMsg> m_BannerMsg;
        Ref<Text> m_TxtMsg;
        std::optional<std::deque<std::string>> m_MsgQueue; // none until the banner is first created
        int32_t m_loop = 1;
        bool isScrolling = false;
        float m_speed = 80.0f;
    };

    using UIMonoBehaviour::UIMonoBehaviour;

    static State& Shared(Engine& engine);
    // The banner, null once its window has been destroyed or is about to be.
    static UIWorldBannerMsg* Banner(Engine& engine);

    // Queues msg and makes sure the banner is shown and scrolling; creates the banner window on first use.
    // Throws std::runtime_error when the window "UIWorldBannerMsg" has no UIWorldBannerMsg.
    static void AddMsg(Engine& engine, const std::string& msg);
    static void SetBannerMsgLoop(Engine& engine, int32_t nLoop);
    // The duration is accepted and has no effect.
    static void SetBannerSpeed(Engine& engine, float speed, float duration);
    // Empties the queue; the message on screen finishes its passes.
    static void ClearMsg(Engine& engine);
    // Starts the scroll task on the banner unless there is none or it already scrolls.
    static void Scrolling(Engine& engine);

    // A banner taken away mid-pass (destroyed, or hidden from outside) stops its task; the shared flag goes
    // down with it so that the next message starts scrolling again instead of only queuing.
    void OnDisable() override;
    void OnDestroy() override;

private:
    static FrameTask ScrollTask(Ref<UIWorldBannerMsg> banner);
    void StopScrolling();

    TweenId pass_; // the running pass's move
};

} // namespace lumbera
