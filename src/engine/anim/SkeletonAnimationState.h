#pragma once

#include "engine/anim/SkeletonListeners.h"
#include "engine/anim/SkeletonTrackEntry.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Skeleton;
struct SkeletonDataContent;

// Animations of one skeleton on numbered tracks. Each track has a current entry and a queue; Update moves
// the times on and fires events, Apply poses the skeleton: from the setup pose (bones, slot colours, draw
// order; attachments stay as they are unless keyed), lower tracks first, each entry blended over what is
// below it with its weight. An entry replaced while a mix duration is set (SetMix, else DefaultMix) keeps
// being applied under the new one, which fades in over that time (it fires no more user events or
// completions). Nothing is allocated per frame once the tracks are set up; listeners are called after the
// state has changed, so they may set animations.
class SkeletonAnimationState : public Object {
    LUMBERA_TYPE(SkeletonAnimationState, Object)
public:
    // owner names the state in log lines ("SkeletonAnimation on 'Dragon'").
    SkeletonAnimationState(Engine& engine, std::shared_ptr<const SkeletonDataContent> data, std::string owner);
    ~SkeletonAnimationState() override;

    // Replaces the track's entry and empties its queue. Null (with one log line per unknown name) when the
    // data has no animation of that name, the track is left as it was; null with a warning for a track number
    // below 0 or above 255.
    SkeletonTrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    // Queues an animation after the track's last entry; it starts delay seconds of that entry's track time
    // after the entry started, or, for a delay of 0 or less, at the end of its pass (plus the delay). On an
    // empty track it starts now, after the delay.
    SkeletonTrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
    void ClearTrack(int track);
    void ClearTracks();
    SkeletonTrackEntry* GetCurrent(int track) const;
    int TrackCount() const { return int(tracks_.size()); }

    float DefaultMix() const { return defaultMix_; }
    void SetDefaultMix(float seconds) { defaultMix_ = seconds < 0 ? 0 : seconds; }
    void SetMix(std::string_view from, std::string_view to, float seconds);
    float GetMix(std::string_view from, std::string_view to) const;

    float timeScale = 1;

    void Update(float deltaSeconds);
    void Apply(Skeleton& skeleton) const;

    SkeletonListeners& Listeners() { return listeners_; }

private:
    struct Track {
        std::unique_ptr<SkeletonTrackEntry> current;
        std::vector<std::unique_ptr<SkeletonTrackEntry>> queue;
    };
    struct Pending {
        Ref<SkeletonTrackEntry> entry;
        SkeletonEventKind kind;
        const SkeletonEventKey* event;
    };
    struct Mix {
        std::string from, to;
        float seconds;
    };

    const SkeletonAnimationData* Find(std::string_view name);
    // False, with a warning, for a negative or absurdly large track number.
    bool ValidTrack(int track);
    Track& TrackAt(int track);
    std::unique_ptr<SkeletonTrackEntry> NewEntry(const SkeletonAnimationData& a, int track, bool loop);
    // Makes entry the track's current one, the old one mixing out under it or ending.
    void SetCurrent(Track& track, std::unique_ptr<SkeletonTrackEntry> entry);
    void EndEntry(std::unique_ptr<SkeletonTrackEntry> entry);
    // Fires the user events and completions between the entry's last time and its track time now.
    void FireTimeEvents(SkeletonTrackEntry& entry);
    void Queue(SkeletonTrackEntry& entry, SkeletonEventKind kind, const SkeletonEventKey* event = nullptr);
    void Drain();

    std::shared_ptr<const SkeletonDataContent> data_;
    std::string owner_;
    std::vector<Track> tracks_;
    std::vector<Mix> mixes_;
    float defaultMix_ = 0;
    SkeletonListeners listeners_;
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<SkeletonTrackEntry>> ended_; // freed once their end events were delivered
    std::vector<std::string> unknownNames_;                  // logged once each
    int draining_ = 0;
};

} // namespace lumbera
