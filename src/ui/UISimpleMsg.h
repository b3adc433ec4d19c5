#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "ui/UIMonoBehaviour.h"

#include <string>

namespace lumbera {

class Engine;

// A toast: a short text whose panel rises to local y = 100 over two seconds after it starts, then it closes.
class UISimpleMsg : public UIMonoBehaviour {
    LUMBERA_TYPE(UISimpleMsg, UIMonoBehaviour)
public:
    static constexpr float kRiseTargetY = 100.0f;
    static constexpr double kRiseSeconds = 2.0;

    using UIMonoBehaviour::UIMonoBehaviour;

    Ref<Text> TextMsgShow;
    Ref<Transform> MainPanel;

    // Opens a new toast ("UISimpleMsg" window) showing msg.
    static UISimpleMsg* Show(Engine& engine, const std::string& msg);
    void Init(const std::string& msg);

    // The rise replaces the window's start step: its script table's "Start" is not called.
    void Start() override;
};

} // namespace lumbera
