#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenId.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/UIMonoBehaviour.h"

#include <functional>
#include <string>

namespace lumbera {

class Engine;

// A modal prompt: title, message, a sure button, an optional cancel button and an optional "do not show
// again" toggle. It pops open with a scale animation; a button runs its callback once and shrinks the box
// away before it closes. Every Show opens a new box.
class UIMessageBox : public UIMonoBehaviour {
    LUMBERA_TYPE(UIMessageBox, UIMonoBehaviour)
public:
    using OnBtnClick = std::function<void()>;
    using OnToggleSet = std::function<void(bool set)>;

    static constexpr const char* kDefaultTitle = "友情提示";
    static constexpr double kAnimSeconds = 0.3;

    using UIMonoBehaviour::UIMonoBehaviour;

    // Template fields.
    Ref<Button> SureButton;
    Ref<Button> CancelButton;
    Ref<Text> Context;
    Ref<Text> Title; // may be absent
    Ref<Toggle> Toggle_NotShow;

    OnToggleSet m_doSetter;
    OnBtnClick m_SureCall;
    OnBtnClick m_CancelCall;
    bool m_destroy = false;
    Ref<Transform> m_MainPanel;

    // Opens a new box ("UIMessageBox" window) and runs Init on it. An empty title means the default one.
    static UIMessageBox* Show(Engine& engine, const std::string& msg, const std::string& title, OnBtnClick surecall,
                              OnBtnClick cancelcall, OnToggleSet togglerSetter);

    void Init(const std::string& _context, const std::string& _title, OnBtnClick surecall, OnBtnClick cancelcall,
              OnToggleSet doSetter);
    void OnClickSureBtn();
    void OnClickCancelBtn();
    void OnToggleValueChange();
    void DestroySelf();

    // The box's start does nothing: its script table's "Start" is not called.
    void Start() override {}

private:
    TweenId openTween_; // the scale-in, killed when the box starts closing
};

} // namespace lumbera
