#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"

#include <cstdint>

namespace lumbera {

class ComponentRegistry;
class RectTransform;
class SceneObject;

// A slow upward crawl of a tall content rectangle inside a smaller parent (notices, rules): once the
// content's end is in view it pauses waitTime seconds, jumps back to the top, pauses again and crawls again.
// A content no taller than its parent never moves.
class UIContentRoll : public Component {
    LUMBERA_TYPE(UIContentRoll, Component)
public:
    using Component::Component;

    Ref<RectTransform> rect;
    Ref<SceneObject> Parent; // the viewport
    Ref<RectTransform> parentRect;
    float rectOriginY = 0;
    float rollSpeed = 30; // units per second
    bool isAtBottom = false;
    bool isRoll = true;
    bool canStartCoroutine = true; // the pause may start
    bool isContentBiggerThanView = false;
    int32_t waitTime = 5; // seconds

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Register(ComponentRegistry& registry);

private:
    static FrameTask Pause(Ref<UIContentRoll> roll, double seconds);
    void SetLocalY(float y);
};

} // namespace lumbera
