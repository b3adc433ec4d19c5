/*
 * Presses the sure button of open message boxes from a frame system that runs in the late phase.
 * Look scans the window manager's open windows, passes over boxes that are closing, already
 * answered or still scaling, and sends a click to the button's screen centre. The engine is held
 * by reference and must outlive this object.
 */
#include "app/QuestionAnswerer.h"

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiSystem.h"
#include "ui/UIMessageBox.h"
#include "ui/WindowMgr.h"

namespace lumbera {

namespace {

// A box still popping open has its button somewhere else than where it settles.
bool Settled(UIMessageBox& box) {
    // A box without a main panel counts as settled, as there is no scale to wait for.
    const Transform* panel = box.m_MainPanel.Get();
    return !panel || panel->LocalScale() == glm::vec3(1.0f);
}

} // namespace

QuestionAnswerer::QuestionAnswerer(Engine& engine) : engine_(engine) {
    system_ = engine.AddFrameSystem(FramePhase::Late, "question answerer", [this] { Look(); });
}

// The frame system's callback holds this, so it has to go before the object does.
QuestionAnswerer::~QuestionAnswerer() { engine_.RemoveFrameSystem(system_); }

void QuestionAnswerer::Look() {
    const WindowMgr* windows = engine_.FindSingleton<WindowMgr>();
    if (!windows) return;
    for (const WindowMgr::OpenWindow& open : windows->m_UIOpening) {
        auto* box = Cast<UIMessageBox>(open.window.Get());
        if (!box || box->m_destroy || answered_.count(box->Id().Packed()) || !Settled(*box)) continue;
        const Button* sure = box->SureButton.Get();
        const auto* rect = sure ? Cast<RectTransform>(&sure->GetSceneObject().GetTransform()) : nullptr;
        if (!rect) continue;
        // Recorded before the click, so a box that stays open for further frames is not pressed
        // again. A box without a usable button is not recorded and is looked at again next frame.
        answered_.insert(box->Id().Packed());
        const glm::vec2 at = UiSystem::ScreenCentre(*rect);
        const Text* context = box->Context.Get();
        std::string text = context ? context->GetText() : std::string();
        // Keeps the log entry on one line. The search resumes two characters on, just past the
        // inserted backslash and "n".
        for (size_t n = text.find('\n'); n != std::string::npos; n = text.find('\n', n + 2)) text.replace(n, 1, "\\n");
        engine_.GetLog().Info("--confirm-questions: pressing the sure button of the message box '" + text + "' at (" +
                              std::to_string(int(at.x)) + ", " + std::to_string(int(at.y)) + ")");
        PointerInput::Of(engine_).Click(at);
    }
}

} // namespace lumbera
