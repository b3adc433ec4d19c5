/*
 * Tweens live in reusable slots, and a TweenId pairs a slot with a version, so an id goes dead as
 * soon as its slot is retired. Step adds the frame's delta to a root tween's elapsed time, and
 * RenderAt turns that absolute position into a written value, or, for a sequence, into positions
 * for its children. Getters, setters and callbacks run through Guard and may end tweens, so the
 * code looks the id up again afterwards before it goes on. Retired slots keep their contents until
 * busy_ falls to zero and are emptied and reused only then.
 */
#include "engine/tween/TweenService.h"

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

namespace lumbera {

namespace {

// Time sums of frame deltas miss round values by a few ulps; a tween that is this close to its end has ended.
constexpr double kTimeEpsilon = 1e-9;
// As the full length of an endless tween this keeps the test for the end false at any finite time.
constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr int64_t kMaxPassesPerStep = 1000;

template <class V> V Rounded(const V& v) {
    if constexpr (std::is_same_v<V, float>)
        return std::round(v);
    else
        return glm::round(v);
}

} // namespace

// The count drops in the destructor, so it stays right when a scope is left by an exception or an
// early return.
class TweenService::BusyScope {
public:
    explicit BusyScope(TweenService& service) : service_(service) { ++service_.busy_; }
    ~BusyScope() {
        // Scopes nest: Step holds 1, a Guard inside it makes 2 and leaves 1 again, so a slot
        // retired by that callback is still intact when Step reads it next.
        if (--service_.busy_ == 0) service_.FlushRetired();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenService& service_;
};

// The id is taken before fn runs, because retiring moves the slot's version on and the old id then
// finds nothing. An exception alone does not make the result false: a tween that threw but is
// still live carries on.
template <class F> bool TweenService::Guard(uint32_t index, const char* what, F&& fn) {
    const TweenId id = IdOf(index);
    BusyScope busy(*this);
    try {
        fn();
    } catch (const std::exception& e) {
        engine_.ReportUncaught(Describe(slots_[index]) + ": the " + what + " failed: " + e.what());
    } catch (...) {
        engine_.ReportUncaught(Describe(slots_[index]) + ": the " + what + " failed: unknown exception");
    }
    return Find(id) != nullptr;
}

TweenService::TweenService(Engine& engine) : engine_(engine) {
    frameSystem_ = engine.AddFrameSystem(FramePhase::Late, "tweens", [this] {
        const Time& time = engine_.GetTime();
        Step(time.deltaTime, time.unscaledDeltaTime);
    });
}

TweenService::~TweenService() {
    engine_.RemoveFrameSystem(frameSystem_);
    // Callbacks hold script references and captures; nothing is called while they go.
    busy_ = 1;
    // With busy_ held at 1, a scope opened while captures are destroyed cannot bring the count to
    // zero, so FlushRetired does not run over slots that are being cleared.
    slots_.clear();
}

// ---- Making tweens

uint32_t TweenService::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        // A reused slot already carries a version its earlier ids do not match; Release kept it.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.state = State::Live;
    s.createdFrame = engine_.GetTime().frameCount;
    // Each new tween is listed here, even one about to join a sequence; Step skips those and drops
    // them at its end.
    active_.push_back(IdOf(index));
    return index;
}

TweenHandle TweenService::Create(const char* kind, Property property, double duration, Ref<Object> target) {
    const uint32_t index = Allocate();
    Slot& s = slots_[index];
    s.kind = kind;
    s.property = std::move(property);
    // A negative, infinite or NaN duration becomes 0, and such a tween is at its end the first
    // time it is rendered past its delay.
    s.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    // Records whether a target was given at all, apart from whether it still lives; TargetGone
    // needs both answers, or a tween without a target would count as orphaned.
    s.hasTarget = target.Registry() != nullptr;
    s.target = std::move(target);
    return TweenHandle(*this, IdOf(index));
}

TweenHandle TweenService::Int(int from, int to, double duration, std::function<void(int)> set, Ref<Object> target) {
    // The tween moves the eased progress from 0 to 1; the number is worked out from it in double, since a
    // float holds whole numbers exactly only up to 2^24 and its 2^31 is no int. An ease that overshoots stays
    // within the int range.
    Channel<float> channel{nullptr,
                           [set = std::move(set), from, to](const float& progress) {
                               if (!set) return;
                               // The difference is taken in double because it may not fit an int:
                               // from -2000000000 to 2000000000 is 4000000000. From 0 to 10 at
                               // progress 0.25 gives 2.5, which is written as 3.
                               const double value = std::round(from + (double(to) - from) * progress);
                               set(static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                                               double(std::numeric_limits<int>::max()))));
                           },
                           0.0f, 1.0f};
    // Makes RenderTween start from the given 0 and leave the null getter alone.
    channel.hasFrom = true;
    return Create("Int", std::move(channel), duration, std::move(target));
}

TweenHandle TweenService::Interval(double duration) { return Create("Interval", std::monostate{}, duration, {}); }

TweenHandle TweenService::Sequence() {
    TweenHandle handle = Create("Sequence", std::monostate{}, 0, {});
    slots_[handle.Id().slot].isSequence = true;
    return handle;
}

// ---- Lookup

TweenService::Slot* TweenService::FindRoot(TweenId id) {
    // Pause, Play, Kill and Step look tweens up here, which is why they pass over a tween that
    // sits in a sequence.
    Slot* s = Find(id);
    return s && s->parent == kNone ? s : nullptr;
}

std::string TweenService::Describe(const Slot& s) const {
    std::string out = "Tween '" + (s.name.empty() ? std::string(s.kind) : s.name) + "'";
    if (!s.hasTarget) return out;
    Object* target = s.target.Get();
    if (const auto* so = Cast<SceneObject>(target))
        out += " of '" + so->Name() + "'";
    else if (const auto* c = Cast<lumbera::Component>(target))
        out += " of '" + c->GetSceneObject().Name() + "' (" + c->Type().name + ")";
    else if (target)
        out += std::string(" of a ") + target->Type().name;
    return out;
}

// ---- Sequences

TweenService::Slot& TweenService::CheckedSequence(TweenId sequence) {
    Slot* s = Find(sequence);
    if (!s) throw std::invalid_argument("cannot add to a sequence that has ended");
    if (!s->isSequence) throw std::invalid_argument(Describe(*s) + " is not a sequence");
    return *s;
}

void TweenService::Place(uint32_t sequence, double at, TweenId tween) {
    Slot& seq = slots_[sequence];
    Slot* child = Find(tween);
    if (!child) throw std::invalid_argument("cannot add a tween that has ended to " + Describe(seq));
    if (child->parent != kNone) throw std::invalid_argument(Describe(*child) + " is already in a sequence");
    // Time spent waiting in a delay counts too: a child's position comes from its sequence, and
    // its own elapsed time would be ignored.
    if (child->started || child->elapsed > 0)
        throw std::invalid_argument(Describe(*child) + " has already started and cannot join " + Describe(seq));
    // Climbs from the sequence to its root. If A is inside B, adding B to A meets B on the way up
    // and is refused; a ring of parents would make Length recurse without end.
    for (uint32_t up = sequence; up != kNone; up = slots_[up].parent)
        if (up == tween.slot) throw std::invalid_argument(Describe(*child) + " cannot hold itself");
    if (!std::isfinite(at) || at < 0) at = 0;
    child->parent = sequence;
    // Play does not reach a tween inside a sequence, so a pause set earlier could not be lifted
    // afterwards.
    child->paused = false;
    // Length is asked only after parent is set: from then on Loops counts an endless child as one
    // loop, and the entry gets a finite length.
    const Entry entry{at, tween, Length(tween.slot)};
    // upper_bound lands after entries of equal time, so ties keep the order of adding: with starts
    // 0, 1, 1, 2 a new entry at 1 goes just before the 2.
    auto pos =
        std::upper_bound(seq.entries.begin(), seq.entries.end(), at, [](double t, const Entry& e) { return t < e.at; });
    seq.entries.insert(pos, entry);
    seq.lastAt = at;
}

void TweenService::Append(TweenId sequence, TweenId tween) {
    CheckedSequence(sequence);
    // The end of the loop is the latest end of any child, not that of the last one added: with
    // children over 0 to 2 and 1 to 1.5, the next one is placed at 2.
    Place(sequence.slot, LoopLength(sequence.slot), tween);
}

void TweenService::Join(TweenId sequence, TweenId tween) {
    const Slot& seq = CheckedSequence(sequence);
    // lastAt follows whatever was placed last, waits and callbacks included, and is 0 for an empty
    // sequence.
    Place(sequence.slot, seq.lastAt, tween);
}

void TweenService::Insert(TweenId sequence, double at, TweenId tween) {
    CheckedSequence(sequence);
    Place(sequence.slot, at, tween);
}

void TweenService::AppendInterval(TweenId sequence, double seconds) { Append(sequence, Interval(seconds)); }

void TweenService::AppendCallback(TweenId sequence, std::function<void()> fn) {
    // Checked here as well, since LoopLength uses the slot without looking at the version.
    CheckedSequence(sequence);
    InsertCallback(sequence, LoopLength(sequence.slot), std::move(fn));
}

void TweenService::InsertCallback(TweenId sequence, double at, std::function<void()> fn) {
    // Checked before Create, or a refused call would leave behind a free-standing tween.
    CheckedSequence(sequence);
    // A callback is a tween of no length whose completion is the callback.
    TweenHandle call = Create("Callback", std::monostate{}, 0, {});
    slots_[call.Id().slot].onComplete = std::move(fn);
    Place(sequence.slot, at, call);
}

int TweenService::Loops(const Slot& s) const {
    // Inside a sequence an endless tween plays once, so the sequence has an end.
    if (s.loops < 0 && s.parent != kNone) return 1;
    return s.loops == 0 ? 1 : s.loops;
}

double TweenService::LoopLength(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.isSequence) return s.duration;
    double length = 0;
    for (Entry& e : s.entries) {
        // Settings of a live child may have changed since it was placed, so it is measured again.
        // An ended child keeps its last known length, so the time line does not shrink when it
        // goes.
        if (Find(e.child)) e.length = Length(e.child.slot);
        length = std::max(length, e.at + e.length);
    }
    return length;
}

double TweenService::Length(uint32_t index) {
    const double loop = LoopLength(index);
    const Slot& s = slots_[index];
    const int loops = Loops(s);
    // The delay counts once, not per loop: delay 1, duration 2 and 3 loops make 7.
    return s.delay + (loops < 0 ? kForever : loop * loops);
}

// ---- Settings

void TweenService::SetEase(TweenId id, Ease ease) {
    if (Slot* s = Find(id)) s->ease = ease;
}

void TweenService::SetDelay(TweenId id, double seconds) {
    // RenderAt subtracts the delay from the position at each step, so changing it after the start
    // would make the tween jump.
    if (Slot* s = Find(id); s && !s->started) s->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void TweenService::SetLoops(TweenId id, int loops, LoopType type) {
    if (Slot* s = Find(id)) {
        // Any negative count is stored as -1 and 0 becomes 1, so later code meets either -1 or a
        // positive count.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
}

void TweenService::SetRelative(TweenId id, bool relative) {
    if (Slot* s = Find(id)) s->relative = relative;
}

void TweenService::SetSnapping(TweenId id, bool snapping) {
    if (Slot* s = Find(id)) s->snapping = snapping;
}

void TweenService::SetUnscaledTime(TweenId id, bool unscaled) {
    if (Slot* s = Find(id)) s->unscaled = unscaled;
}

void TweenService::SetTarget(TweenId id, Ref<Object> target) {
    if (Slot* s = Find(id)) {
        s->hasTarget = target.Registry() != nullptr;
        s->target = std::move(target);
    }
}

void TweenService::SetName(TweenId id, std::string name) {
    if (Slot* s = Find(id)) s->name = std::move(name);
}

void TweenService::OnComplete(TweenId id, std::function<void()> fn) {
    if (Slot* s = Find(id)) s->onComplete = std::move(fn);
}

void TweenService::OnUpdate(TweenId id, std::function<void()> fn) {
    if (Slot* s = Find(id)) s->onUpdate = std::move(fn);
}

void TweenService::SetFromValue(TweenId id, Property from) {
    Slot* s = Find(id);
    if (!s) return;
    if (s->property.index() != from.index())
        throw std::invalid_argument(Describe(*s) + ": the start value is not of the kind the tween moves");
    std::visit(
        [&](auto& channel) {
            using C = std::decay_t<decltype(channel)>;
            if constexpr (!std::is_same_v<C, std::monostate>) {
                channel.from = std::get<C>(from).from;
                channel.hasFrom = true;
                // Already started: the tween goes on from the new start.
                if (s->started) {
                    channel.start = channel.from;
                    // The end stays as it was worked out at the start, for a relative tween too:
                    // moving from 0 to 10 and given 4, the change becomes 6.
                    channel.change = channel.end - channel.start;
                }
            }
        },
        s->property);
}

// ---- Control

bool TweenService::IsActive(TweenId id) const {
    const Slot* s = Find(id);
    // A tween whose target has gone reads as inactive at once, before the next Step retires it.
    return s && !TargetGone(*s);
}

bool TweenService::IsPlaying(TweenId id) const {
    if (!IsActive(id)) return false;
    const Slot* s = Find(id);
    while (s->parent != kNone) s = &slots_[s->parent];
    return !s->paused;
}

void TweenService::Pause(TweenId id) {
    if (Slot* s = FindRoot(id)) s->paused = true;
}

void TweenService::Play(TweenId id) {
    if (Slot* s = FindRoot(id)) s->paused = false;
}

void TweenService::Kill(TweenId id, bool complete) {
    Slot* s = FindRoot(id);
    // Asked again by a callback of the completion under way: that one goes on.
    if (!s || s->ending) return;
    if (complete && !TargetGone(*s)) {
        // While this is set, a Kill of the same tween from its callbacks returns early instead of
        // starting a second completion.
        s->ending = true;
        const uint32_t index = id.slot;
        if (s->loops < 0) {
            // An endless tween ends at the end of the loop it is in.
            const double loop = LoopLength(index);
            const double t = std::max(0.0, s->elapsed - s->delay);
            // Loop length 2 with 5 seconds played gives floor(2.5) + 1 = 3 loops, so the tween
            // ends at 6. The cap keeps the cast within int, and the finite count must be stored
            // before Length is asked below, which would otherwise be infinite.
            s->loops = loop > 0 ? static_cast<int>(std::min(std::floor(t / loop) + 1, 1e9)) : 1;
        }
        BusyScope busy(*this);
        RenderAt(index, Length(index), true);
    }
    // A callback may have retired the tween already, for instance through KillAll.
    if (Find(id)) Retire(id.slot);
}

int TweenService::KillByTarget(const Object* target, bool complete) {
    if (!target) return 0;
    // Copied first, so the loop does not depend on the object still existing after a completion
    // callback has run.
    const ObjectId targetId = target->Id();
    int count = 0;
    BusyScope busy(*this);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.state != State::Live || !s.hasTarget || s.target.Id() != targetId) continue;
        ++count;
        if (s.parent == kNone)
            Kill(IdOf(static_cast<uint32_t>(i)), complete);
        else
            Retire(static_cast<uint32_t>(i)); // its sequence goes on without it
    }
    return count;
}

void TweenService::KillAll() {
    // Retire takes the children along, so roots are enough; no end value is written and no
    // completion is called.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state == State::Live && slots_[i].parent == kNone) Retire(static_cast<uint32_t>(i));
}

size_t TweenService::ActiveCount() const {
    // active_ is swept only in Step, so between steps it can hold ids that have ended or joined a
    // sequence.
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [this](TweenId id) {
        const Slot* s = Find(id);
        return s && s->parent == kNone;
    }));
}

// ---- Stepping

void TweenService::Step(double deltaTime, double unscaledDeltaTime) {
    deltaTime = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0;
    unscaledDeltaTime = std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0 ? unscaledDeltaTime : 0;
    const int64_t frame = engine_.GetTime().frameCount;
    BusyScope busy(*this);
    // Tweens made by callbacks during the pass wait for the next one.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const TweenId id = active_[i];
        Slot* s = FindRoot(id);
        if (!s) continue;
        if (TargetGone(*s)) {
            Retire(id.slot);
            continue;
        }
        if (s->paused) continue;
        double delta = s->unscaled ? unscaledDeltaTime : deltaTime;
        // Zero delta applies only if the first step falls in the frame of creation. A tween that
        // was paused then, or made by a callback during the step, takes a whole delta on its first
        // step later.
        if (s->fresh) {
            s->fresh = false;
            if (s->createdFrame == frame) delta = 0;
        }
        s->elapsed += delta;
        RenderAt(id.slot, s->elapsed, true);
        // Looked up again because a callback may have ended the tween during the render.
        if (Slot* after = FindRoot(id); after && after->completed) Retire(id.slot);
    }
    // Done after the loop, which walks active_ by index.
    std::erase_if(active_, [this](TweenId id) {
        const Slot* s = Find(id);
        return !s || s->parent != kNone;
    });
}

void TweenService::RenderAt(uint32_t index, double position, bool completions) {
    Slot& s = slots_[index];
    // The position is absolute, so rendering the same one twice writes the same value. Before the
    // delay is over an unstarted tween touches nothing, while a started one, as in a backward yoyo
    // pass, is held at its start value.
    double t = position - s.delay;
    if (t < 0) {
        if (!s.started) return;
        t = 0;
    }
    if (s.isSequence)
        RenderSequence(index, t, completions);
    else
        RenderTween(index, t, completions);
}

void TweenService::RenderTween(uint32_t index, double t, bool completions) {
    Slot& s = slots_[index];
    const TweenId id = IdOf(index);
    // Start values are captured once and kept: further loops, and further passes of an enclosing
    // sequence, reuse them.
    if (!s.started) {
        s.started = true;
        auto capture = [&] {
            std::visit(
                [&](auto& channel) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(channel)>, std::monostate>) {
                        if (!channel.hasFrom && channel.get) channel.start = channel.get();
                        if (channel.hasFrom) channel.start = channel.from;
                        // With start 3 and a relative target of 5 the end is 8 and the change 5.
                        channel.end = s.relative ? channel.start + channel.to : channel.to;
                        channel.change = channel.end - channel.start;
                    }
                },
                s.property);
        };
        if (!Guard(index, "getter", capture)) return;
    }
    const int loops = Loops(s);
    const double full = loops < 0 ? kForever : s.duration * loops;
    const bool ends = t + kTimeEpsilon >= full;
    int64_t loop = 0;
    double p = 1;
    if (ends) {
        // The number of the last loop still matters at the end, because its parity decides the
        // direction: a yoyo of two loops ends in loop 1 and so finishes on its start value.
        loop = loops - 1;
    } else if (s.duration > 0) {
        const double loopsDone = t / s.duration;
        if (loops != 1) {
            // At t = 5 with duration 2 and 4 loops, 2.5 loops are done: loop 2, progress 0.5.
            const double whole = std::floor(loopsDone);
            loop = static_cast<int64_t>(whole);
            p = loopsDone - whole;
        } else {
            p = loopsDone;
        }
        p = std::clamp(p, 0.0, 1.0);
    }
    if (s.loopType == LoopType::Yoyo && (loop & 1)) p = 1 - p;
    if (!Guard(index, "setter", [&] { Apply(s, EaseValue(s.ease, static_cast<float>(p))); })) return;
    if (s.onUpdate && !Fire(index, "update callback", s.onUpdate)) return;
    // completed makes the completion a one-time event, however often the end is rendered, until
    // ResetPass clears it.
    if (ends && !s.completed && Find(id)) {
        s.completed = true;
        if (completions && s.onComplete) Fire(index, "completion callback", s.onComplete);
    }
}

void TweenService::Apply(Slot& s, float eased) {
    std::visit(
        [&](auto& channel) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(channel)>, std::monostate>) {
                if (!channel.set) return;
                // The ends are written exactly, not as start + change.
                auto value = eased == 1.0f   ? channel.end
                             : eased == 0.0f ? channel.start
                                             : channel.start + channel.change * eased;
                // Rounds last, so the exact end values are snapped as well.
                if (s.snapping) value = Rounded(value);
                channel.set(value);
            }
        },
        s.property);
}

void TweenService::RenderSequence(uint32_t index, double t, bool completions) {
    const TweenId id = IdOf(index);
    slots_[index].started = true;
    // Measured afresh at each render, since callbacks may add entries; this also refreshes the
    // entry lengths RenderPass works with.
    const double length = LoopLength(index);
    Slot& s = slots_[index];
    // A sequence of no length plays once, whatever its loops.
    const int loops = length > 0 ? Loops(s) : 1;
    const double full = loops < 0 ? kForever : length * loops;
    const bool ends = t + kTimeEpsilon >= full;
    int64_t pass = loops - 1;
    double u = length;
    if (!ends) {
        // With length 3 and 2 loops, t = 4 is pass 1 at 1 second. The length is above zero here,
        // because a sequence of no length has already counted as ended.
        pass = static_cast<int64_t>(std::floor(t / length));
        u = std::clamp(t - static_cast<double>(pass) * length, 0.0, length);
    }
    // Passes crossed in this step are played to their ends first, so their callbacks are called in order;
    // of very many (a tiny sequence looping), only the last is played.
    if (pass - s.pass > kMaxPassesPerStep) {
        // Jumps to the pass just before the current one, and the reset makes the children ready to
        // complete again in it.
        s.pass = pass - 1;
        ResetPass(index);
    }
    while (s.pass < pass) {
        // A crossed pass is rendered to its full length; only then are the counter moved on and
        // the children reset for the next one.
        RenderPass(index, s.pass, length, length, completions);
        if (!Find(id)) return;
        ++s.pass;
        ResetPass(index);
    }
    RenderPass(index, pass, u, length, completions);
    if (!Find(id)) return;
    if (s.onUpdate && !Fire(index, "update callback", s.onUpdate)) return;
    if (ends && !s.completed && Find(id)) {
        s.completed = true;
        if (completions && s.onComplete) Fire(index, "completion callback", s.onComplete);
    }
}

void TweenService::RenderPass(uint32_t index, int64_t pass, double u, double length, bool completions) {
    const TweenId id = IdOf(index);
    // Entries are re-read after every child, since a callback may add to the sequence or end it.
    auto renderEntry = [&](size_t i, double local, bool calls) {
        // A copy, because a callback may insert into the entries and move them while this child is
        // rendered.
        const Entry e = slots_[index].entries[i];
        Slot* child = Find(e.child);
        // Going forwards, a finished child is left alone, so its callback is not repeated and it
        // does not overwrite a later tween of the same property. Going backwards it must be
        // rendered again.
        if (!child || (calls && child->completed)) return;
        if (TargetGone(*child)) {
            Retire(e.child.slot);
            return;
        }
        RenderAt(e.child.slot, std::clamp(local - e.at, 0.0, e.length), calls);
    };
    if (slots_[index].loopType == LoopType::Yoyo && (pass & 1)) {
        // Backwards, without completions: the tweens whose time the step swept, latest first.
        const double from = length - slots_[index].passU, to = length - u;
        // With length 10, passU 2 and u 5 the time line runs from 8 back to 5. A child over 4 to 6
        // is rendered at its second 1; one over 0 to 3 is not reached yet, and one over 9 to 10
        // was already passed.
        for (size_t i = slots_[index].entries.size(); Find(id) && i-- > 0;) {
            const Entry& e = slots_[index].entries[i];
            if (e.at <= from + kTimeEpsilon && e.at + e.length >= to - kTimeEpsilon) renderEntry(i, to, false);
        }
        if (Find(id)) slots_[index].passU = u;
        return;
    }
    // Forwards through every start and end on the way, so a long step calls callbacks in the order of their
    // times and a tween starts from what the ones before it left.
    for (double reached = slots_[index].passU;;) {
        double next = u;
        // Finds the nearest start or end ahead: with children over 0 to 1 and 1 to 3, a step from
        // 0 to 2.5 stops at 1, where the first completes and the second captures its start, then
        // goes on to 2.5.
        for (const Entry& e : slots_[index].entries)
            for (const double mark : {e.at, e.at + e.length})
                if (mark > reached + kTimeEpsilon && mark < next) next = mark;
        for (size_t i = 0; Find(id) && i < slots_[index].entries.size(); ++i) {
            // Entries are sorted by start, so those after this one have not begun either.
            if (next + kTimeEpsilon < slots_[index].entries[i].at) break;
            renderEntry(i, next, completions);
        }
        if (!Find(id)) return;
        // Stored at each stop, so the next step picks up from the time already played.
        slots_[index].passU = next;
        if (next >= u) return;
        reached = next;
    }
}

void TweenService::ResetPass(uint32_t index) {
    slots_[index].passU = 0;
    for (const Entry& e : slots_[index].entries) {
        Slot* child = Find(e.child);
        if (!child) continue;
        // Only completion is cleared; started and the captured values remain, so each pass runs
        // between the same ends.
        child->completed = false;
        if (child->isSequence) {
            // A nested sequence begins again at its own first loop. The pass of the outermost one
            // is left to RenderSequence, which counts it.
            child->pass = 0;
            ResetPass(e.child.slot);
        }
    }
}

// ---- Callbacks and ending

bool TweenService::Fire(uint32_t index, const char* what, const std::function<void()>& fn) {
    return Guard(index, what, fn);
}

void TweenService::Retire(uint32_t index) {
    Slot& s = slots_[index];
    if (s.state != State::Live) return;
    // Freed only once no step or callback runs: the slot's callback may be the one running now.
    BusyScope busy(*this);
    s.state = State::Retired;
    // Kills the ids already handed out at once, though the slot's contents stay until Release.
    // Zero is skipped when the counter wraps.
    if (++s.version == 0) s.version = 1;
    retired_.push_back(index);
    // The children go with their sequence; those that ended earlier are no longer found and are
    // passed over.
    for (const Entry& e : s.entries)
        if (Find(e.child)) Retire(e.child.slot);
}

void TweenService::Release(uint32_t index) {
    Slot& s = slots_[index];
    const uint32_t version = s.version;
    std::vector<Entry> entries = std::move(s.entries);
    entries.clear();
    // Keeps the version (already moved on) and the entries' room for the next tween of the slot.
    s = Slot{};
    s.version = version;
    s.entries = std::move(entries);
    // Comes last: destroying the old callbacks above may run code that makes tweens, and Allocate
    // must not hand out this slot before it is reset.
    free_.push_back(index);
}

void TweenService::FlushRetired() {
    // Releasing destroys callbacks, whose captures may end tweens too.
    ++busy_;
    // Release may retire more slots, so the list is read again each time; the raised count keeps
    // their scopes from starting a second flush inside this one.
    while (!retired_.empty()) {
        const uint32_t index = retired_.back();
        retired_.pop_back();
        Release(index);
    }
    --busy_;
}

} // namespace lumbera
