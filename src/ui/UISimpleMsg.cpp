/*
 * Opens a toast through the window manager, hands it its text, and lets the completion of a tween
 * call DoClose, so nothing else has to time the toast.
 */
#include "ui/UISimpleMsg.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Text.h"
#include "ui/WindowMgr.h"

#include <stdexcept>

namespace lumbera {

UISimpleMsg* UISimpleMsg::Show(Engine& engine, const std::string& msg) {
    WindowMgr& windows = WindowMgr::Instance(engine);
    UIMonoBehaviour* ui = windows.CreateUIByName("UISimpleMsg", false);
    auto* toast = Cast<UISimpleMsg>(ui);
    if (!toast) {
        // CreateUIByName has already recorded the window, so it is closed by its GUID before the
        // throw; otherwise a window that is no toast would stay open.
        if (ui) windows.Close(ui->GUID);
        throw std::runtime_error("Cannot show a toast: the window 'UI/UISimpleMsg' has no UISimpleMsg");
    }
    toast->Init(msg);
    return toast;
}

void UISimpleMsg::Init(const std::string& msg) {
    if (Text* text = TextMsgShow.Get()) text->SetText(msg);
}

void UISimpleMsg::Start() {
    TweenService& tweens = GetEngine().Singleton<TweenService>();
    // The callback holds a Ref and looks it up when the tween completes, since the toast may be
    // gone by then.
    Ref<UISimpleMsg> me(this);
    auto close = [me] {
        if (UISimpleMsg* toast = me.Get()) toast->DoClose();
    };
    // A toast without a panel still goes after its time.
    if (Transform* panel = MainPanel.Get())
        tweens.LocalMoveAxis(*panel, Axis::Y, kRiseTargetY, kRiseSeconds).SetSnapping(false).OnComplete(close);
    else
        tweens.Interval(kRiseSeconds).SetTarget(Ref<Object>(this)).OnComplete(close);
}

} // namespace lumbera
