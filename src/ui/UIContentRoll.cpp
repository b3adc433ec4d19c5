/*
 * Start records the two rectangles and the resting height, and Update then raises the content a
 * little each frame until its lower end is in view. From there the Pause task takes over, holding
 * Update still through isRoll while canStartCoroutine keeps a second task from starting.
 */
#include "ui/UIContentRoll.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

namespace lumbera {

void UIContentRoll::Start() {
    rect = Cast<RectTransform>(&GetTransform());
    SceneObject* parent = Parent.Get();
    parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!rect || !parentRect)
        GetEngine().GetLog().Warning("UIContentRoll on '" + GetSceneObject().Name() +
                                     "': needs its own UI rectangle and a Parent with one; it stays put");
    rectOriginY = GetTransform().LocalPosition().y;
}

void UIContentRoll::Update() {
    RectTransform* own = rect.Get();
    RectTransform* parent = parentRect.Get();
    if (!own || !parent) return;
    const float height = own->GetRect().height;
    const float parentHeight = parent->GetRect().height;
    const glm::vec3 position = own->LocalPosition();
    isContentBiggerThanView = height > parentHeight;
    // The distance climbed is measured from the starting height. A content of 500 in a parent of
    // 300 that starts at y -20 is at its end from y 180 on, after climbing 200.
    isAtBottom = position.y - rectOriginY >= height - parentHeight;
    if (isAtBottom) {
        if (!isRoll) return;
        if (canStartCoroutine && isContentBiggerThanView) {
            // Cleared before the task starts, so no later frame can start another one. A negative
            // waitTime counts as zero.
            canStartCoroutine = false;
            StartTask(Pause(Ref<UIContentRoll>(this), double(std::max(waitTime, 0))));
        }
    }
    if (isRoll && isContentBiggerThanView)
        own->SetLocalPosition({position.x, position.y + rollSpeed * float(GetEngine().GetTime().deltaTime), 0.0f});
}

void UIContentRoll::OnDisable() {
    // The engine stops the pause with the component; without this the roll would never start again.
    isRoll = true;
    // The position is left as it is: content disabled at its end is still there when enabled, and
    // Update begins a new pause.
    canStartCoroutine = true;
}

void UIContentRoll::SetLocalY(float y) {
    const glm::vec3 position = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({position.x, y, 0.0f});
}

FrameTask UIContentRoll::Pause(Ref<UIContentRoll> roll, double seconds) {
    roll->isRoll = false;
    co_await Seconds{seconds};
    // The component may be destroyed during either wait, so the reference is looked up again after
    // each. isRoll is still false here, which holds the content at the top for the second wait.
    if (UIContentRoll* r = roll.Get()) r->SetLocalY(r->rectOriginY);
    co_await Seconds{seconds};
    if (UIContentRoll* r = roll.Get()) {
        r->isRoll = true;
        r->canStartCoroutine = true;
    }
}

void UIContentRoll::Register(ComponentRegistry& registry) {
    using R = UIContentRoll;
    registry.Register<R>(
        Fields<R>().Reference<&R::Parent>("Parent").Field<&R::rollSpeed>("rollSpeed").Field<&R::waitTime>("waitTime"));
}

} // namespace lumbera
