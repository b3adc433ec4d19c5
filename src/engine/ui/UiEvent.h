#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumbera {

// A widget's event (a button's click, a toggle's change): listeners run in the order added. A listener
// removed while the event is being delivered does not run if it has not yet; one added runs from the next
// delivery on. A listener may destroy the widget that owns the event: delivery keeps the listener list alive
// until it ends.
template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    UiEvent() = default;
    // A copy of a widget gets its own listeners, not a share of the original's.
    UiEvent(const UiEvent& other) : state_(CopyOf(*other.state_)) {}
    UiEvent& operator=(const UiEvent& other) {
        if (this != &other) state_ = CopyOf(*other.state_);
        return *this;
    }

    // key (optional) names the listener for RemoveListenersByKey, as a script function's identity does.
    ListenerId AddListener(Listener listener, const void* key = nullptr) {
        state_->listeners.push_back({++state_->nextId, key, std::make_shared<Listener>(std::move(listener))});
        return state_->nextId;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(state_->listeners, [id](const Entry& e) { return e.id == id; });
    }
    // Removes every listener added with that key; false when there was none.
    bool RemoveListenersByKey(const void* key) {
        return key && std::erase_if(state_->listeners, [key](const Entry& e) { return e.key == key; }) > 0;
    }
    void RemoveAllListeners() { state_->listeners.clear(); }
    size_t ListenerCount() const { return state_->listeners.size(); }

    void Invoke(Args... args) {
        if (state_->listeners.empty()) return;
        const std::shared_ptr<State> state = state_;
        // The outermost delivery reuses the state's snapshot buffer, so a steady event allocates nothing;
        // a delivery from inside a listener takes a buffer of its own.
        std::vector<Snapshot> nested;
        std::vector<Snapshot>& snapshot = state->delivering ? nested : state->snapshot;
        struct Scope {
            State& state;
            std::vector<Snapshot>& snapshot;
            bool outermost;
            ~Scope() {
                snapshot.clear();
                if (outermost) state.delivering = false;
            }
        } scope{*state, snapshot, !state->delivering};
        state->delivering = true;
        for (const Entry& e : state->listeners) snapshot.push_back({e.id, e.listener});
        for (const Snapshot& e : snapshot)
            if (state->Contains(e.id)) (*e.listener)(args...);
    }

private:
    struct Entry {
        ListenerId id;
        const void* key;
        // Shared with a delivery's snapshot, so a listener removed while it runs stays alive until it returns.
        std::shared_ptr<Listener> listener;
    };
    struct Snapshot {
        ListenerId id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        std::vector<Entry> listeners;
        ListenerId nextId = 0;
        std::vector<Snapshot> snapshot;
        bool delivering = false;
        bool Contains(ListenerId id) const {
            return std::any_of(listeners.begin(), listeners.end(), [id](const Entry& e) { return e.id == id; });
        }
    };
    static std::shared_ptr<State> CopyOf(const State& other) {
        auto copy = std::make_shared<State>();
        copy->nextId = other.nextId;
        for (const Entry& e : other.listeners)
            copy->listeners.push_back({e.id, e.key, std::make_shared<Listener>(*e.listener)});
        return copy;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace lumbera
