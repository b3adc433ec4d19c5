/*
 * Opens a prompt window, wires its texts and callbacks, and closes it with an animation. Show
 * creates the window, starts the scale-in on "MainPanel" and passes the rest to Init. Either
 * button handler runs its callback and then DestroySelf, whose finished shrink calls DoClose.
 * m_destroy is set when the shrink begins and turns further button clicks into no-ops.
 */
#include "ui/UIMessageBox.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/WindowMgr.h"

#include <stdexcept>

namespace lumbera {

UIMessageBox* UIMessageBox::Show(Engine& engine, const std::string& msg, const std::string& title, OnBtnClick surecall,
                                 OnBtnClick cancelcall, OnToggleSet togglerSetter) {
    WindowMgr& windows = WindowMgr::Instance(engine);
    UIMonoBehaviour* ui = windows.CreateUIByName("UIMessageBox", false);
    auto* box = Cast<UIMessageBox>(ui);
    if (!box) {
        // A window of another kind may have been created; it is closed so that it does not stay
        // open behind the exception.
        if (ui) windows.Close(ui->GUID);
        throw std::runtime_error("Cannot show a message box: the window 'UI/UIMessageBox' has no UIMessageBox");
    }
    Transform* panel = box->GetTransform().Find("MainPanel");
    box->m_MainPanel = panel;
    if (panel) {
        panel->SetLocalScale({0.0f, 0.0f, 0.0f});
        box->openTween_ = engine.Singleton<TweenService>()
                              .Scale(*panel, {1.0f, 1.0f, 1.0f}, kAnimSeconds)
                              .SetEase(Ease::OutBack)
                              .Id();
    }
    box->Init(msg, title, std::move(surecall), std::move(cancelcall), std::move(togglerSetter));
    return box;
}

void UIMessageBox::Init(const std::string& _context, const std::string& _title, OnBtnClick surecall,
                        OnBtnClick cancelcall, OnToggleSet doSetter) {
    // An empty text leaves the label as the window's template set it.
    if (!_context.empty())
        if (Text* context = Context.Get()) context->SetText(_context);
    if (!_title.empty())
        if (Text* title = Title.Get()) title->SetText(_title);
    m_SureCall = std::move(surecall);
    m_CancelCall = std::move(cancelcall);
    m_doSetter = std::move(doSetter);
    // The callback decides visibility: an empty cancelcall gives a box without a cancel button.
    if (Button* cancel = CancelButton.Get()) cancel->GetSceneObject().SetActive(static_cast<bool>(m_CancelCall));
    if (Toggle* toggle = Toggle_NotShow.Get()) toggle->GetSceneObject().SetActive(static_cast<bool>(m_doSetter));
    m_destroy = false;
}

void UIMessageBox::OnClickSureBtn() {
    if (m_destroy) return;
    if (const OnBtnClick call = m_SureCall) call(); // a copy: the callback may replace it
    DestroySelf();
}

void UIMessageBox::OnClickCancelBtn() {
    if (m_destroy) return;
    if (const OnBtnClick call = m_CancelCall) call();
    DestroySelf();
}

void UIMessageBox::OnToggleValueChange() {
    if (!m_doSetter) return;
    const OnToggleSet call = m_doSetter;
    const Toggle* toggle = Toggle_NotShow.Get();
    // A missing toggle reports false.
    call(toggle && toggle->IsOn());
}

void UIMessageBox::DestroySelf() {
    m_destroy = true;
    TweenService& tweens = GetEngine().Singleton<TweenService>();
    // The scale-in may still be running; left alive, it would pull the panel towards 1 while the
    // shrink pulls it to 0.
    tweens.Kill(openTween_);
    Transform* panel = m_MainPanel.Get();
    // With no panel to animate, no completion would ever come, so the box closes at once.
    if (!panel || IsDestroyed()) return DoClose();
    // The box may be destroyed during the shrink; the Ref then reads null and the completion does
    // nothing.
    Ref<UIMessageBox> me(this);
    tweens.Scale(*panel, {0.0f, 0.0f, 0.0f}, kAnimSeconds).SetEase(Ease::InBack).OnComplete([me] {
        if (UIMessageBox* box = me.Get()) box->DoClose();
    });
}

} // namespace lumbera
