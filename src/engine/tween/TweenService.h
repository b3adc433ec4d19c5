#pragma once

#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/StableVector.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenId.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lumbera {

class CanvasGroup;
class Engine;
class Graphic;
class Image;
class Object;
class Transform;

// The kinds of value a tween moves: a number, a 2- or 3-vector, or a colour (RGBA).
template <class V>
concept TweenValue =
    std::same_as<V, float> || std::same_as<V, glm::vec2> || std::same_as<V, glm::vec3> || std::same_as<V, glm::vec4>;

enum class Axis : uint8_t { X, Y, Z };

// The engine's tweens (engine.Singleton<TweenService>()): values moved from a start to an end over a
// duration along an ease curve, stepped once per frame after the late per-frame calls.
//
// A tween reads its start value when it starts (after its delay) unless it was given one, and writes the
// eased value through its setter at every step, then calls its update callback; at the end it writes the
// end value and calls its completion callback, and its id goes dead. Every tween starts with ease
// kDefaultEase (OutQuad), no delay, one loop, game time (the engine's scaled clock).
//
// Time: a tween made during a frame counts from that frame's time, so its first step (in the same frame)
// advances it by nothing and it ends `duration` seconds of game time later; one made between two frames
// counts the next frame whole. A real-time tween (SetUnscaledTime) follows the unscaled clock instead.
//
// Target: a tween may belong to an engine object (the ready-made ones belong to what they move). Once the
// target is destroyed the tween ends silently: no value is written and no callback is called. KillByTarget
// ends every tween of an object.
//
// Sequences: a sequence holds tweens placed on its own time line (appended one after the other, joined to
// start with the previous one, or inserted at a time), waits and callbacks, and plays them as one tween with
// its own delay, loops and callbacks. A tween inside a sequence plays on the sequence's time: its delay
// shifts it, its loops repeat inside its place (infinite loops play once), and pausing, killing or timing
// it alone does nothing; a callback or completion inside a sequence is called once per forward pass. A
// sequence's own time runs linearly (its ease is ignored); in the backward passes of a yoyo it writes its
// tweens' values backwards without calling their completions.
//
// Callbacks may make, kill and change tweens, their own one included. A tween made by a callback during the
// step takes its first step in the next frame. A callback that throws is reported (with the tween's name and
// target) to the engine's uncaught-error handler; the tween and every other one go on.
class TweenService {
public:
    explicit TweenService(Engine& engine);
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // A value read through get when the tween starts, written through set, moving to `to`.
    template <TweenValue V>
    TweenHandle To(std::function<V()> get, std::function<void(const V&)> set, const V& to, double duration,
                   Ref<Object> target = {}) {
        return Create("To", Channel<V>{std::move(get), std::move(set), V{}, to}, duration, std::move(target));
    }
    // A value moving from `from` to `to`, written through set.
    template <TweenValue V>
    TweenHandle FromTo(const V& from, const V& to, double duration, std::function<void(const V&)> set,
                       Ref<Object> target = {}) {
        Channel<V> channel{nullptr, std::move(set), from, to};
        channel.hasFrom = true;
        return Create("FromTo", std::move(channel), duration, std::move(target));
    }
    // A whole number: the eased value rounded to the nearest whole number (halves away from zero), exact over
    // the whole int range and kept inside it by an overshooting ease. It moves its progress from 0 to 1, so a
    // start value set on it (SetFrom, SetRelative) is a progress.
    TweenHandle Int(int from, int to, double duration, std::function<void(int)> set, Ref<Object> target = {});
    // Nothing but time: a timer with a completion, or a wait inside a sequence.
    TweenHandle Interval(double duration);

    // Ready-made tweens of a transform, which is their target. Angles are Euler degrees, tweened as numbers
    // from the angles read at the start (in [0, 360)), so a target of 360 turns a whole round.
    TweenHandle Move(Transform& transform, const glm::vec3& to, double duration);
    TweenHandle MoveAxis(Transform& transform, Axis axis, float to, double duration);
    TweenHandle LocalMove(Transform& transform, const glm::vec3& to, double duration);
    TweenHandle LocalMoveAxis(Transform& transform, Axis axis, float to, double duration);
    TweenHandle Scale(Transform& transform, const glm::vec3& to, double duration); // local scale
    TweenHandle Rotate(Transform& transform, const glm::vec3& toDegrees, double duration);
    TweenHandle LocalRotate(Transform& transform, const glm::vec3& toDegrees, double duration);
    // Ready-made tweens of UI widgets, which are their targets. Alpha and fill stay within [0, 1].
    TweenHandle Color(Graphic& graphic, const glm::vec4& to, double duration);
    TweenHandle Fade(Graphic& graphic, float alpha, double duration); // the colour's alpha
    TweenHandle Fade(CanvasGroup& group, float alpha, double duration);
    TweenHandle Fill(Image& image, float amount, double duration);

    // An empty sequence; fill it in the same frame (it starts on its first step like any tween).
    TweenHandle Sequence();
    // Building a sequence. Only a tween that is active, not yet started and in no sequence can be added;
    // anything else is refused with std::invalid_argument naming the tween and the reason.
    void Append(TweenId sequence, TweenId tween);            // after everything already in it
    void Join(TweenId sequence, TweenId tween);              // at the start of the last one added
    void Insert(TweenId sequence, double at, TweenId tween); // at a time of the sequence
    void AppendInterval(TweenId sequence, double seconds);   // a wait after everything in it
    void AppendCallback(TweenId sequence, std::function<void()> fn);
    void InsertCallback(TweenId sequence, double at, std::function<void()> fn);

    // Settings; each does nothing for an id that is not active. The delay counts before the start; loops -1
    // play forever; relative makes the end value an offset from the start value; snapping rounds every
    // written value to whole numbers. A given start value (SetFrom) must be of the tween's value kind
    // (std::invalid_argument otherwise).
    void SetEase(TweenId id, Ease ease);
    void SetDelay(TweenId id, double seconds);
    void SetLoops(TweenId id, int loops, LoopType type = LoopType::Restart);
    void SetRelative(TweenId id, bool relative);
    void SetSnapping(TweenId id, bool snapping);
    void SetUnscaledTime(TweenId id, bool unscaled);
    void SetTarget(TweenId id, Ref<Object> target);
    void SetName(TweenId id, std::string name);
    void OnComplete(TweenId id, std::function<void()> fn);
    void OnUpdate(TweenId id, std::function<void()> fn);
    template <TweenValue V> void SetFrom(TweenId id, const V& from) {
        SetFromValue(id, Property(Channel<V>{{}, {}, from, {}}));
    }

    // Control.
    bool IsActive(TweenId id) const;  // made, and neither finished, killed nor of a destroyed target
    bool IsPlaying(TweenId id) const; // active and not paused (a tween inside a sequence: its sequence's)
    void Pause(TweenId id);
    void Play(TweenId id);
    // Ends the tween; with complete, first writes its end value and calls its completion (an endless
    // tween ends at the end of its current loop).
    void Kill(TweenId id, bool complete = false);
    void Complete(TweenId id) { Kill(id, true); }
    // Ends every tween whose target is the object (tweens inside sequences too); returns how many.
    int KillByTarget(const Object* target, bool complete = false);
    void KillAll();
    size_t ActiveCount() const; // tweens playing on their own (not inside a sequence) and sequences

    // One frame's step: deltaTime for game-time tweens, unscaledDeltaTime for real-time ones. The engine
    // calls it in every frame's late phase (after the late per-frame calls) with the frame's deltas.
    void Step(double deltaTime, double unscaledDeltaTime);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    template <class V> struct Channel {
        std::function<V()> get;
        std::function<void(const V&)> set;
        V from{};
        V to{};
        bool hasFrom = false;
        V start{};
        V end{};
        V change{};
    };
    using Property =
        std::variant<std::monostate, Channel<float>, Channel<glm::vec2>, Channel<glm::vec3>, Channel<glm::vec4>>;

    enum class State : uint8_t { Free, Live, Retired };

    struct Entry {
        double at = 0;
        TweenId child;
        double length = 0; // the child's length when last known, for a child that has ended
    };

    struct Slot {
        uint32_t version = 1; // of the live tween, or the next one to hand out
        State state = State::Free;
        bool isSequence = false;
        bool paused = false;
        bool unscaled = false;
        bool relative = false;
        bool snapping = false;
        bool started = false; // start values read, delay over
        bool completed = false;
        bool ending = false; // being completed by Kill
        bool fresh = true;   // not stepped yet
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        double duration = 0;
        double delay = 0;
        double elapsed = 0; // stepped time, delay included (tweens not in a sequence)
        int64_t createdFrame = 0;
        uint32_t parent = kNone;
        bool hasTarget = false;
        Ref<Object> target;
        const char* kind = "";
        std::string name;
        std::function<void()> onComplete;
        std::function<void()> onUpdate;
        Property property;
        // Sequences.
        std::vector<Entry> entries; // by time, then by order of adding
        double lastAt = 0;          // start of the last one added
        int64_t pass = 0;           // the loop being played
        double passU = 0;           // how far into it
    };

    TweenHandle Create(const char* kind, Property property, double duration, Ref<Object> target);
    // A ready-made tween of the property an accessor reads and writes (TweenServiceTargets.cpp).
    template <class A>
    TweenHandle Make(const char* kind, typename A::C& object, const typename A::V& to, double duration);
    template <class M>
    TweenHandle MakeAxis(const char* const (&kinds)[3], Transform& transform, Axis axis, float to, double duration);
    uint32_t Allocate();
    const Slot* Find(TweenId id) const {
        if (id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.state == State::Live && s.version == id.version ? &s : nullptr;
    }
    Slot* Find(TweenId id) { return const_cast<Slot*>(std::as_const(*this).Find(id)); }
    Slot* FindRoot(TweenId id); // active and not inside a sequence
    TweenId IdOf(uint32_t index) const { return {index, slots_[index].version}; }
    void SetFromValue(TweenId id, Property from);

    Slot& CheckedSequence(TweenId sequence);
    void Place(uint32_t sequence, double at, TweenId tween);
    double Length(uint32_t index);     // delay and every loop (one for endless tweens in a sequence)
    double LoopLength(uint32_t index); // one loop
    int Loops(const Slot& s) const;    // the loop count that plays

    // Brings the tween to `position` seconds after its placement (its delay included). Completions are
    // called only when `completions`; returns false when the tween ended or was changed by a callback.
    void RenderAt(uint32_t index, double position, bool completions);
    void RenderTween(uint32_t index, double t, bool completions);
    void RenderSequence(uint32_t index, double t, bool completions);
    void RenderPass(uint32_t index, int64_t pass, double u, double length, bool completions);
    void ResetPass(uint32_t index);
    void Apply(Slot& s, float eased);
    bool TargetGone(const Slot& s) const { return s.hasTarget && !s.target.Alive(); }

    // Runs code of the tween's maker (getter, setter, callback), reporting what it throws; false when the tween
    // ended meanwhile.
    template <class F> bool Guard(uint32_t index, const char* what, F&& fn);
    bool Fire(uint32_t index, const char* what, const std::function<void()>& fn);
    // Counts a step, kill or callback under way; the last one to end frees the tweens retired meanwhile.
    class BusyScope;
    std::string Describe(const Slot& s) const;

    void Retire(uint32_t index);
    void Release(uint32_t index);
    void FlushRetired();

    Engine& engine_;
    uint64_t frameSystem_ = 0;
    StableVector<Slot> slots_; // never moves a slot, so a callback running from one survives growth
    std::vector<uint32_t> free_;
    std::vector<uint32_t> retired_; // freed once no step or callback is running
    std::vector<TweenId> active_;   // tweens not inside a sequence, in the order they were made
    int busy_ = 0;
};

template <class V> TweenHandle& TweenHandle::SetFrom(const V& from) {
    static_assert(TweenValue<V>, "a tween moves a float, a 2- or 3-vector or a colour");
    if (service_) service_->SetFrom(id_, from);
    return *this;
}

} // namespace lumbera
