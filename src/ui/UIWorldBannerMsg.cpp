/*
 * Keeps the queue, label, speed and loop count in a State singleton, so settings outlast a closed
 * window. AddMsg creates the window or shows it again, appends the text and starts ScrollTask
 * unless one is scrolling. The task takes messages from the front, moves the label with a tween
 * for each pass and waits out the pass's duration itself. OnDisable and OnDestroy both lead to
 * StopScrolling, which ends the move and clears the flag that AddMsg and Scrolling test.
 */
#include "ui/UIWorldBannerMsg.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"
#include "ui/WindowMgr.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace lumbera {

UIWorldBannerMsg::State& UIWorldBannerMsg::Shared(Engine& engine) { return engine.Singleton<State>(); }

UIWorldBannerMsg* UIWorldBannerMsg::Banner(Engine& engine) {
    UIWorldBannerMsg* banner = Shared(engine).m_BannerMsg.Get();
    // A window closed this frame goes at its end: it is no longer the one to show messages on.
    if (banner && (banner->IsDestroyPending() || banner->GetSceneObject().IsDestroyPending())) return nullptr;
    return banner;
}

void UIWorldBannerMsg::AddMsg(Engine& engine, const std::string& msg) {
    State& s = Shared(engine);
    UIWorldBannerMsg* banner = Banner(engine);
    if (banner) {
        // ScrollTask hides the banner when it finishes, so a banner that is used again may be
        // inactive and is shown before a task starts on it.
        banner->GetSceneObject().SetActive(true);
    } else {
        // A new window gets a new queue, so messages left over from a destroyed banner are dropped
        // here.
        s.m_MsgQueue.emplace();
        WindowMgr& windows = WindowMgr::Instance(engine);
        UIMonoBehaviour* ui = windows.CreateUIByName(kWindowName, true);
        banner = Cast<UIWorldBannerMsg>(ui);
        if (!banner) {
            if (ui) windows.Close(ui->GUID);
            throw std::runtime_error("Cannot show the banner: the window 'UI/UIWorldBannerMsg' has no "
                                     "UIWorldBannerMsg");
        }
        s.m_BannerMsg = banner;
        Transform* label = banner->GetTransform().Find(kTextPath);
        // With no label the reference is null, yet ScrollTask still uses up each message: a width
        // of 0 gives passes of 450 / 80 = 5.625 seconds at the default speed.
        s.m_TxtMsg = label ? label->GetSceneObject().GetComponent<Text>() : nullptr;
        if (!s.m_TxtMsg)
            engine.GetLog().Warning(std::string("Banner '") + banner->GetSceneObject().Name() + "' has no text at '" +
                                    kTextPath + "': its messages pass unseen");
    }
    s.m_MsgQueue->push_back(msg);
    // The message is queued first because the task ends on an empty queue. While a task scrolls,
    // it reaches the new message by itself.
    if (!s.isScrolling) banner->StartTask(ScrollTask(Ref<UIWorldBannerMsg>(banner)));
}

void UIWorldBannerMsg::SetBannerMsgLoop(Engine& engine, int32_t nLoop) { Shared(engine).m_loop = nLoop; }

void UIWorldBannerMsg::SetBannerSpeed(Engine& engine, float speed, float /*duration*/) {
    // A pass lasts its distance divided by the speed: no speed above zero would make it last for ever.
    if (!(std::isfinite(speed) && speed > 0)) {
        engine.GetLog().Warning("Banner speed " + std::to_string(speed) +
                                " refused: it must be a number above 0; the speed stays " +
                                std::to_string(Shared(engine).m_speed));
        return;
    }
    // ScrollTask works out the duration once per message, so a new speed counts from the next
    // message on.
    Shared(engine).m_speed = speed;
}

void UIWorldBannerMsg::ClearMsg(Engine& engine) {
    State& s = Shared(engine);
    if (s.m_MsgQueue) s.m_MsgQueue->clear();
}

void UIWorldBannerMsg::Scrolling(Engine& engine) {
    UIWorldBannerMsg* banner = Banner(engine);
    if (!banner || Shared(engine).isScrolling) return;
    banner->StartTask(ScrollTask(Ref<UIWorldBannerMsg>(banner)));
}

FrameTask UIWorldBannerMsg::ScrollTask(Ref<UIWorldBannerMsg> banner) {
    // The task belongs to the banner, so the banner and its engine outlive every step of it.
    Engine& engine = banner->GetEngine();
    State& s = Shared(engine);
    TweenService& tweens = engine.Singleton<TweenService>();
    while (s.m_MsgQueue && !s.m_MsgQueue->empty()) {
        // The message leaves the queue before its passes, which is why ClearMsg does not cut it
        // short.
        std::string msg = std::move(s.m_MsgQueue->front());
        s.m_MsgQueue->pop_front();
        float width = 0;
        glm::vec3 start{0.0f};
        if (Text* label = s.m_TxtMsg.Get()) {
            label->SetText(std::move(msg));
            // Measured after SetText, because the width has to be that of the new message.
            width = label->PreferredWidth();
            start = label->GetTransform().LocalPosition();
        }
        // A text 150 wide gives 150 + 450 - 0 = 600, which at speed 80 makes each pass last 7.5
        // seconds.
        const float distance = width + kStartX - kLeftEdge;
        const double duration = distance / s.m_speed;
        s.isScrolling = true;
        const int32_t loops = s.m_loop;
        for (int32_t pass = 0; pass < loops; ++pass) {
            // Looked up again for each pass, as the label may have been destroyed during the wait.
            // Only x is reset; y and z stay as they were when the message began.
            if (Text* label = s.m_TxtMsg.Get()) {
                Transform& t = label->GetTransform();
                // The last pass's move may still be due its final step this frame, which would put the text
                // back at the end after it is set to the start.
                tweens.Kill(banner->pass_);
                t.SetLocalPosition({kStartX, start.y, start.z});
                banner->pass_ =
                    tweens.LocalMoveAxis(t, Axis::X, -distance, duration).SetEase(Ease::Linear).SetSnapping(false);
            }
            co_await Seconds{duration};
        }
        // With a loop count of 0 or less no pass runs, and this is the only wait: such messages
        // leave the queue one per frame.
        co_await NextFrame{};
    }
    s.isScrolling = false;
    banner->GetSceneObject().SetActive(false);
}

void UIWorldBannerMsg::StopScrolling() {
    Engine& engine = GetEngine();
    State* s = engine.FindSingleton<State>();
    // Only the recorded banner may clear the shared flag; an older one that is destroyed late must
    // not disturb its successor.
    if (!s || s->m_BannerMsg != Ref<UIWorldBannerMsg>(this)) return;
    s->isScrolling = false;
    if (TweenService* tweens = engine.FindSingleton<TweenService>()) tweens->Kill(pass_);
    pass_ = {};
}

void UIWorldBannerMsg::OnDisable() {
    StopScrolling();
    UIMonoBehaviour::OnDisable();
}

void UIWorldBannerMsg::OnDestroy() {
    StopScrolling();
    UIMonoBehaviour::OnDestroy();
}

} // namespace lumbera
