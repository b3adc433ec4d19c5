#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumbera {

class SkeletonTrackEntry;
struct SkeletonEventKey;

// What a track entry went through: it became current (Start), another replaced it (Interrupt), it is no
// longer applied (End), it finished a pass (Complete, once per loop), or one of its user events' keys was
// passed (Event).
enum class SkeletonEventKind { Start, Interrupt, End, Complete, Event };
inline constexpr size_t kSkeletonEventKinds = 5;

// event is the user event's key for Event, null otherwise.
using SkeletonListener = std::function<void(SkeletonTrackEntry&, SkeletonEventKind, const SkeletonEventKey*)>;

// The listeners of an animation state or of one track entry, called in the order added.
class SkeletonListeners {
public:
    uint64_t Add(SkeletonListener listener) {
        list_.emplace_back(++nextId_, std::move(listener));
        return nextId_;
    }
    void Remove(uint64_t id) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (it->first == id) {
                list_.erase(it);
                return;
            }
    }
    void Call(SkeletonTrackEntry& entry, SkeletonEventKind kind, const SkeletonEventKey* event) const {
        // A listener may add or remove listeners: those added now are not called for this event.
        const size_t n = list_.size();
        for (size_t i = 0; i < n && i < list_.size(); ++i) {
            const SkeletonListener fn = list_[i].second;
            fn(entry, kind, event);
        }
    }
    bool Empty() const { return list_.empty(); }

    // A script's handler value per kind, kept as it was given so scripts read it back, and the listener
    // that calls it.
    struct ScriptSlot {
        std::any value;
        uint64_t listener = 0;
    };
    ScriptSlot& Script(SkeletonEventKind kind) { return script_[size_t(kind)]; }

private:
    std::vector<std::pair<uint64_t, SkeletonListener>> list_;
    std::array<ScriptSlot, kSkeletonEventKinds> script_{};
    uint64_t nextId_ = 0;
};

} // namespace lumbera
