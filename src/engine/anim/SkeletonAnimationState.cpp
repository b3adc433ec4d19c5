/*
 * Plays animations on numbered tracks, each with a current entry and a queue of entries to follow.
 * Update moves the times on, hands over to queued entries and collects events; Apply then poses a
 * skeleton from the tracks without changing the state. Events are gathered in pending_ and
 * delivered by Drain once the tracks are consistent again, so listeners may call back into the
 * state. Replaced entries wait in ended_ until their last events have been delivered.
 */
#include "engine/anim/SkeletonAnimationState.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonAnimationApply.h"
#include "engine/anim/SkeletonData.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumbera {

namespace {
// A frame that jumps over more passes than this fires the events of this many; the rest are dropped.
constexpr int kMaxPassesPerFrame = 1000;
// Track numbers are small by nature; a larger one is a mistake that would otherwise make that many tracks.
constexpr int kMaxTracks = 256;
} // namespace

SkeletonAnimationState::SkeletonAnimationState(Engine& engine, std::shared_ptr<const SkeletonDataContent> data,
                                               std::string owner)
    : Object(engine), data_(std::move(data)), owner_(std::move(owner)) {
    // Room for the first events, ended entries and tracks, so that ordinary playback seldom has to
    // allocate for them.
    pending_.reserve(32);
    ended_.reserve(8);
    tracks_.reserve(4);
}

SkeletonAnimationState::~SkeletonAnimationState() = default;

// Warns once per unknown name, so a caller that asks for a missing animation every frame does not
// flood the log.
const SkeletonAnimationData* SkeletonAnimationState::Find(std::string_view name) {
    if (const SkeletonAnimationData* a = data_->FindAnimation(name)) return a;
    if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
        unknownNames_.emplace_back(name);
        GetEngine().GetLog().Warning(owner_ + ": no animation '" + std::string(name) + "' in its skeleton data");
    }
    return nullptr;
}

// Adds the tracks up to this number when needed. Growing the vector moves the tracks, so a Track
// reference taken earlier must not be used afterwards.
SkeletonAnimationState::Track& SkeletonAnimationState::TrackAt(int track) {
    if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
    return tracks_[size_t(track)];
}

std::unique_ptr<SkeletonTrackEntry> SkeletonAnimationState::NewEntry(const SkeletonAnimationData& a, int track,
                                                                     bool loop) {
    return std::make_unique<SkeletonTrackEntry>(GetEngine(), a, track, loop);
}

bool SkeletonAnimationState::ValidTrack(int track) {
    if (track >= 0 && track < kMaxTracks) return true;
    GetEngine().GetLog().Warning(owner_ + ": track " + std::to_string(track) + " is not a track number (0 to " +
                                 std::to_string(kMaxTracks - 1) + ")");
    return false;
}

// Drops the queue and starts the animation at once. An invalid track or an unknown name returns
// null before anything on the track has changed.
SkeletonTrackEntry* SkeletonAnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    if (!ValidTrack(track)) return nullptr;
    const SkeletonAnimationData* a = Find(name);
    if (!a) return nullptr;
    Track& t = TrackAt(track);
    for (auto& queued : t.queue) ended_.push_back(std::move(queued)); // never started: no events
    t.queue.clear();
    SetCurrent(t, NewEntry(*a, track, loop));
    SkeletonTrackEntry* entry = t.current.get();
    Drain();
    return entry;
}

SkeletonTrackEntry* SkeletonAnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    if (!ValidTrack(track)) return nullptr;
    const SkeletonAnimationData* a = Find(name);
    if (!a) return nullptr;
    Track& t = TrackAt(track);
    std::unique_ptr<SkeletonTrackEntry> entry = NewEntry(*a, track, loop);
    SkeletonTrackEntry* raw = entry.get();
    if (!t.current) {
        // On an empty track the entry becomes current right away, and its delay is a negative
        // track time that counts up to 0. A delay of 0.5 starts at -0.5; Apply skips the entry and
        // no timed events fire until it reaches 0.
        entry->trackTime = delay > 0 ? -delay : 0;
        SetCurrent(t, std::move(entry));
        Drain();
        return raw;
    }
    const SkeletonTrackEntry& before = t.queue.empty() ? *t.current : *t.queue.back();
    // A delay above 0 is a track time of the entry before; 0 or less counts back from that entry's
    // end. If the current entry loops with duration 2 and stands at 5, its pass ends at 6, so a
    // delay of -0.25 becomes 5.75. The lower bound of one pass covers an entry still at time 0.
    if (delay <= 0) {
        const float duration = before.Duration();
        float end = duration;
        // A looping current entry hands over at the end of the pass it is in.
        if (&before == t.current.get() && before.loop && duration > 0)
            end = std::max(1.0f, std::ceil(before.trackTime / duration)) * duration;
        delay = std::max(0.0f, end + delay);
    }
    entry->delay = delay;
    t.queue.push_back(std::move(entry));
    return raw;
}

void SkeletonAnimationState::ClearTrack(int track) {
    if (track < 0 || size_t(track) >= tracks_.size()) return;
    Track& t = tracks_[size_t(track)];
    // Queued entries never started, so they go without an End event; the current one gets it
    // through EndEntry.
    for (auto& queued : t.queue) ended_.push_back(std::move(queued));
    t.queue.clear();
    if (t.current) EndEntry(std::move(t.current));
    Drain();
}

void SkeletonAnimationState::ClearTracks() {
    ++draining_; // one delivery for all tracks
    for (int i = 0; i < int(tracks_.size()); ++i) ClearTrack(i);
    --draining_;
    Drain();
}

SkeletonTrackEntry* SkeletonAnimationState::GetCurrent(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
    return tracks_[size_t(track)].current.get();
}

// Mix times are directional: the time from one animation to another says nothing about the way
// back. Negative times become 0, which means a hard cut.
void SkeletonAnimationState::SetMix(std::string_view from, std::string_view to, float seconds) {
    seconds = std::max(0.0f, seconds);
    for (Mix& m : mixes_)
        if (m.from == from && m.to == to) {
            m.seconds = seconds;
            return;
        }
    mixes_.push_back({std::string(from), std::string(to), seconds});
}

float SkeletonAnimationState::GetMix(std::string_view from, std::string_view to) const {
    for (const Mix& m : mixes_)
        if (m.from == from && m.to == to) return m.seconds;
    return defaultMix_;
}

// Makes entry the track's current one and queues the events in the order Interrupt for the old
// entry, End for whatever finishes now, then Start. When a mix time applies, the old entry moves
// into the new one's mixingFrom_ and gets its End only when the fade is over. An entry still
// waiting out its delay has shown nothing, so it is ended without a fade.
void SkeletonAnimationState::SetCurrent(Track& track, std::unique_ptr<SkeletonTrackEntry> entry) {
    if (std::unique_ptr<SkeletonTrackEntry> old = std::move(track.current)) {
        Queue(*old, SkeletonEventKind::Interrupt);
        const float mix = GetMix(old->AnimationName(), entry->AnimationName());
        if (mix > 0 && old->trackTime >= 0) {
            // Only the entry just replaced fades out; one it was still fading in over ends now.
            if (old->mixingFrom_) EndEntry(std::move(old->mixingFrom_));
            entry->mixDuration = mix;
            entry->mixTime = 0;
            entry->mixingFrom_ = std::move(old);
        } else {
            EndEntry(std::move(old));
        }
    }
    track.current = std::move(entry);
    Queue(*track.current, SkeletonEventKind::Start);
}

// Ends the entry it was fading in over first, so their End events come in that order. The entry
// moves to ended_ instead of being destroyed, because the queued events still refer to it.
void SkeletonAnimationState::EndEntry(std::unique_ptr<SkeletonTrackEntry> entry) {
    if (entry->mixingFrom_) EndEntry(std::move(entry->mixingFrom_));
    Queue(*entry, SkeletonEventKind::End);
    ended_.push_back(std::move(entry));
}

void SkeletonAnimationState::Queue(SkeletonTrackEntry& entry, SkeletonEventKind kind, const SkeletonEventKey* event) {
    pending_.push_back({Ref<SkeletonTrackEntry>(&entry), kind, event});
}

// Queues the keys and completions passed since the last call and remembers the time reached in
// lastTime_. If the track time has been moved back, nothing fires until it passes that mark again.
void SkeletonAnimationState::FireTimeEvents(SkeletonTrackEntry& entry) {
    const float now = entry.trackTime;
    const float last = entry.lastTime_;
    if (now < 0 || now <= last) return;
    entry.lastTime_ = now;
    const SkeletonAnimationData& a = entry.Animation();
    const float duration = a.duration;
    // Events in (lo, hi] of one pass; a pass's start is -1 so keys at 0 fire.
    auto fire = [&](float lo, float hi) {
        for (const SkeletonEventKey& k : a.events)
            if (k.time > lo && k.time <= hi) Queue(entry, SkeletonEventKind::Event, &k);
    };
    // Also takes looping entries without a duration, which would otherwise divide by zero below.
    // Complete is queued only in the call that crosses the end, so it comes once however long the
    // entry stays on.
    if (!entry.loop || duration <= 0) {
        fire(last, std::min(now, duration));
        if (last < duration && now >= duration) Queue(entry, SkeletonEventKind::Complete);
        return;
    }
    // With duration 1, last 0.75 and now 2.25 the passes are 0 to 2: keys in (0.75, 1], then the
    // whole of pass 1, then keys up to 0.25. Complete is queued for the ends at 1 and 2, but not
    // for 3, which is still ahead.
    const double firstPass = last < 0 ? 0.0 : std::floor(double(last) / duration);
    const double lastPass = std::floor(double(now) / duration);
    const double passes = std::min(lastPass, firstPass + kMaxPassesPerFrame);
    for (double p = firstPass; p <= passes; ++p) {
        const float start = float(p * duration);
        const float lo = p == firstPass && last >= 0 ? last - start : -1.0f;
        fire(lo, std::min(now - start, duration));
        if (start + duration <= now && (last < 0 || start + duration > last)) Queue(entry, SkeletonEventKind::Complete);
    }
}

// Listeners are not called inside the loop, only by Drain after it, so they cannot resize tracks_
// or replace an entry while it is being stepped.
void SkeletonAnimationState::Update(float deltaSeconds) {
    const float dt = std::max(0.0f, deltaSeconds * timeScale);
    for (Track& t : tracks_) {
        SkeletonTrackEntry* current = t.current.get();
        if (!current) continue;
        if (SkeletonTrackEntry* from = current->mixingFrom_.get()) {
            // An entry that fades out keeps moving but fires no more timed events. The fade itself
            // runs on dt, without the time scale of either entry.
            from->trackTime += dt * from->timeScale;
            current->mixTime += dt;
            if (current->mixTime >= current->mixDuration) EndEntry(std::move(current->mixingFrom_));
        }
        const float step = dt * current->timeScale;
        // The front entry's delay is compared with the track time of the current one. With delay
        // 2, time 1.9 and step 0.25, the current entry fires its events up to 2 and the next one
        // starts at 0.15, so no time is lost at the handover.
        if (!t.queue.empty() && current->trackTime >= 0 && current->trackTime + step >= t.queue.front()->delay) {
            const float leftover = current->trackTime + step - t.queue.front()->delay;
            // If the delay already lies behind the track time, the time stays where it is instead
            // of going back.
            current->trackTime = std::max(current->trackTime, t.queue.front()->delay);
            FireTimeEvents(*current);
            std::unique_ptr<SkeletonTrackEntry> next = std::move(t.queue.front());
            t.queue.erase(t.queue.begin());
            next->trackTime = leftover;
            next->delay = 0;
            SetCurrent(t, std::move(next));
            FireTimeEvents(*t.current);
            // At most one handover per track and call; an entry queued behind the new one waits
            // for a later Update.
            continue;
        }
        current->trackTime += step;
        FireTimeEvents(*current);
    }
    Drain();
}

// Starts from the setup pose each time, so values no longer keyed by any track fall back to it.
// Attachments are not reset and stay as they were last set. Tracks are applied in rising order, a
// higher one blending over the lower ones.
void SkeletonAnimationState::Apply(Skeleton& skeleton) const {
    skeleton.SetBonesToSetupPose();
    for (SkeletonSlot& s : skeleton.Slots()) s.color = s.data->color;
    std::iota(skeleton.DrawOrder().begin(), skeleton.DrawOrder().end(), 0);
    for (const Track& t : tracks_) {
        const SkeletonTrackEntry* current = t.current.get();
        if (!current || current->trackTime < 0) continue;
        // The outgoing animation is laid down first, with its own alpha, and the current one is
        // blended over it with its growing mix weight.
        if (const SkeletonTrackEntry* from = current->mixingFrom_.get())
            ApplySkeletonAnimation(from->Animation(), skeleton, from->AnimationTime(), from->alpha);
        ApplySkeletonAnimation(current->Animation(), skeleton, current->AnimationTime(), current->MixWeight());
    }
}

void SkeletonAnimationState::Drain() {
    // A listener that changes the state gets here again while the outer call is still delivering.
    // The inner call returns at once, and the outer loop picks up the events it added.
    if (draining_ > 0) return;
    ++draining_;
    for (size_t i = 0; i < pending_.size(); ++i) {
        // A copy, because a listener may add to pending_ and move its elements. For the same
        // reason the loop goes by index and reads the size anew each time.
        const Pending p = pending_[i];
        SkeletonTrackEntry* entry = p.entry.Get();
        if (!entry) continue;
        entry->listeners_.Call(*entry, p.kind, p.event);
        // The entry's own listeners go first. It is looked up again afterwards, since one of them
        // may have caused it to go away.
        if ((entry = p.entry.Get())) listeners_.Call(*entry, p.kind, p.event);
    }
    pending_.clear();
    ended_.clear();
    --draining_;
}

} // namespace lumbera
