#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerSource.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace lumbera {

class Engine;

// Turns pointer actions into UI events. Actions are queued (from the pointer source, from scripts and
// tests) and delivered in the frame's input pass, each hit-tested over the graphics that take pointer hits
// in drawing order. Events go to the nearest component up the tree from the hit graphic that takes them;
// graphics under a canvas group that is not interactable still cover what lies below but deliver nothing.
//
// A press gives a down; moving past the drag threshold with a drag handler under it begins a drag (and the
// press is no longer a click); the release gives an up to the handler of the down, a click when it is
// released over that same handler without a drag, and the end of the drag.
class PointerInput {
public:
    explicit PointerInput(Engine& engine);
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    static PointerInput& Of(Engine& engine);

    void SetSource(std::unique_ptr<PointerSource> source) { source_ = std::move(source); }
    EventSystem* GetEventSystem() const { return eventSystem_.Get(); }
    void SetEventSystem(EventSystem* system) { eventSystem_ = system; }
    float DragThreshold() const;

    // Queued for the next input pass.
    void Push(const PointerAction& action);
    // A press and release at the point.
    void Click(const glm::vec2& at, int pointerId = 0);
    // A press at from, moves spread over the unscaled game time of seconds (one per frame), and the release
    // at from + by. Later actions wait until it is over.
    void Drag(const glm::vec2& from, const glm::vec2& by, double seconds, int pointerId = 0);
    // What is queued or under way.
    bool Busy() const { return !queue_.empty(); }

    // The input pass: polls the source and delivers what is due.
    void Process();

    // The pointer's current event data; null for a pointer never seen.
    const PointerEventData* Pointer(int pointerId) const;
    // Where the pointer is now: the pressed pointer of the lowest id (the first touch), else the last seen
    // pointer of the lowest id (a mouse that only moved); null when no pointer was ever seen.
    const PointerEventData* CurrentPointer() const;

private:
    struct Gesture {
        PointerAction action;
        // A drag: moves until done, then the release.
        bool drag = false;
        glm::vec2 by{0.0f};
        double seconds = 0;
        double elapsed = 0;
        bool started = false;
    };
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        // The objects that got the enter, from the hit object up to the root.
        std::vector<Ref<SceneObject>> hovered;
    };
    // False when the gesture waits for later frames.
    bool Advance(Gesture& g, double dt);
    void Deliver(const PointerAction& action);
    void Down(PointerState& p, SceneObject* target, SceneObject* hit);
    void Move(PointerState& p);
    void Up(PointerState& p, SceneObject* target);
    void UpdateHover(PointerState& p, SceneObject* target);
    // The object to deliver to under the point (null over nothing or a group that is not interactable), and
    // the hit graphic's object.
    SceneObject* Target(const glm::vec2& point, SceneObject** hit);

    Engine& engine_;
    std::unique_ptr<PointerSource> source_;
    Ref<EventSystem> eventSystem_;
    std::deque<Gesture> queue_;
    std::vector<PointerAction> polled_;
    std::map<int, PointerState> pointers_;
};

} // namespace lumbera
