/*
 * Keeps canvases fitted to the screen and brings rectangle placements up to date before drawing. A
 * frame callback runs the layout pass, a screen listener refits at once, and hit tests reach the
 * same pass through the draw list. The registered canvases feed a cached list of roots, rebuilt
 * after a canvas is added or removed, or while the engine's placement generation differs from the
 * last one laid out.
 */
#include "engine/ui/UiSystem.h"

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiGeometry.h"

#include <algorithm>

namespace lumbera {

namespace {

// Sets a placement only when it differs, so an unchanged canvas leaves the layout caches alone.
template <class V, class Get, class Set> void SetIfChanged(const V& value, Get get, Set set) {
    if (get() != value) set(value);
}

// Both results are dropped: the calls are there to fill the rectangle's caches. The walk goes down
// through rectangles alone, so a child with another kind of transform ends its branch.
void LayOut(const RectTransform& rect) {
    rect.WorldMatrix();
    rect.GetRect();
    const SceneObject& object = rect.GetSceneObject();
    for (size_t i = 0; i < object.ChildCount(); ++i)
        if (const auto* child = Cast<RectTransform>(&object.Child(i)->GetTransform())) LayOut(*child);
}

} // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine.AddFrameSystem(FramePhase::BeforeDraw, "UI layout", [this] { UpdateLayout(); });
    screenListener_ = engine.Singleton<Screen>().AddChangeListener([this] { FitCanvases(); });
    // Pointer events work on what this system lays out.
    PointerInput::Of(engine);
}

UiSystem::~UiSystem() {
    if (auto* screen = engine_.FindSingleton<Screen>()) screen->RemoveChangeListener(screenListener_);
}

UiSystem& UiSystem::Of(Engine& engine) { return engine.Singleton<UiSystem>(); }

void UiSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps its first place in the order, but still refits it.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    rootsDirty_ = true;
    Fit(canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    rootsDirty_ = true;
}

bool UiSystem::IsRootCanvas(const Canvas& canvas) {
    if (!Cast<RectTransform>(&canvas.GetTransform())) return false;
    // A disabled or destroyed canvas higher up does not count, so the one below it acts as root.
    for (const SceneObject* o = canvas.GetSceneObject().Parent(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->Is<Canvas>() && c->Enabled() && !c->IsDestroyed()) return false;
    return true;
}

// The returned list is rebuilt in place by later calls; Fit therefore asks IsRootCanvas instead,
// as FitCanvases is walking this list when it calls Fit.
const std::vector<Canvas*>& UiSystem::RootCanvases() {
    // Moving a canvas under another one changes placements, which marks the roots for a new look too.
    if (rootsDirty_ || laidOut_ != engine_.PlacementGeneration()) {
        roots_.clear();
        for (Canvas* c : canvases_)
            if (IsRootCanvas(*c)) roots_.push_back(c);
        rootsDirty_ = false;
    }
    return roots_;
}

void UiSystem::FitCanvases() {
    for (Canvas* c : RootCanvases()) Fit(*c);
}

// On a 1920x1080 screen with factor 2 the rectangle becomes 960x540, centred at (960, 540) and
// scaled by 2, which covers the screen again.
void UiSystem::Fit(Canvas& canvas) {
    if (canvas.GetRenderMode() == Canvas::RenderMode::WorldSpace || !IsRootCanvas(canvas)) return;
    // The cast relies on IsRootCanvas having found a RectTransform above.
    auto& rect = static_cast<RectTransform&>(canvas.GetTransform());
    const Screen& screen = engine_.Singleton<Screen>();
    const glm::vec2 size(float(screen.Width()), float(screen.Height()));
    if (const auto* scaler = canvas.GetSceneObject().GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
        canvas.SetScaleFactor(scaler->ScaleFactorFor(size.x, size.y));
    const float factor = canvas.ScaleFactor();

    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size / factor);
    // Position, rotation and scale are wanted in world space, so the parent's own are taken out of
    // the local values.
    const Transform* parent = rect.Parent();
    const glm::vec3 centre(size * 0.5f, 0.0f);
    const glm::vec3 local = parent ? parent->InverseTransformPoint(centre) : centre;
    SetIfChanged(
        local, [&] { return rect.LocalPosition(); }, [&](const glm::vec3& v) { rect.SetLocalPosition(v); });
    const glm::quat rotation = parent ? glm::inverse(parent->Rotation()) : glm::quat(1, 0, 0, 0);
    SetIfChanged(
        rotation, [&] { return rect.LocalRotation(); }, [&](const glm::quat& q) { rect.SetLocalRotation(q); });
    const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    // Factor 2 under a parent scale of 4 gives 0.5; a zero parent scale cannot be divided out, so
    // the factor is used as it is.
    auto share = [](float s, float p) { return p == 0.0f ? s : s / p; };
    const glm::vec3 scale(share(factor, parentScale.x), share(factor, parentScale.y), share(factor, parentScale.z));
    SetIfChanged(
        scale, [&] { return rect.LocalScale(); }, [&](const glm::vec3& v) { rect.SetLocalScale(v); });
}

void UiSystem::UpdateLayout() {
    FitCanvases();
    // Read after fitting, so that moves made by the fit itself count as part of this pass.
    const uint64_t generation = engine_.PlacementGeneration();
    if (generation == laidOut_) return;
    for (Canvas* c : RootCanvases()) LayOut(static_cast<const RectTransform&>(c->GetTransform()));
    laidOut_ = generation;
}

const DrawList& UiSystem::BuildDrawList() {
    UpdateLayout();
    drawList_.Build(RootCanvases());
    return drawList_;
}

UiSystem::Hit UiSystem::HitTest(const glm::vec2& screenPoint) {
    const DrawList& list = BuildDrawList();
    std::optional<size_t> index = list.HitTest(screenPoint);
    if (!index) return {};
    const DrawItem& item = list.Items()[*index];
    return {item.graphic, item.interactable};
}

// Takes the middle of the rectangle, wherever its pivot lies: minimum (-100, -20) with size (200,
// 60) gives local (0, 10).
glm::vec2 UiSystem::ScreenCentre(const RectTransform& rect) {
    const Rect r = rect.GetRect();
    return LocalToScreen(rect.WorldMatrix(), r.Min() + r.Size() * 0.5f);
}

} // namespace lumbera
