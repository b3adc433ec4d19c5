#pragma once

#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace lumbera {

// The engine's enabled components of one kind, in the order they were enabled: a component adds itself when
// enabled and takes itself out when disabled, and the drawer walks the list each frame. Taking out leaves a
// hole found through an index, so disabling stays cheap however many components are enabled (pooled objects
// are parked by the hundred); the holes are closed when the list is walked.
template <class T> class EnabledList {
public:
    static void Add(T& c) {
        EnabledList& list = c.GetEngine().template Singleton<EnabledList>();
        list.at_[&c] = list.items_.size();
        list.items_.emplace_back(&c);
    }
    static void Remove(T& c) {
        auto* list = c.GetEngine().template FindSingleton<EnabledList>();
        if (!list) return;
        auto it = list->at_.find(&c);
        if (it == list->at_.end()) return;
        if (list->items_[it->second].Get() == &c) {
            list->items_[it->second] = Ref<T>();
            ++list->holes_;
        }
        list->at_.erase(it);
        if (list->holes_ > 64 && list->holes_ * 2 > list->items_.size()) list->Compact();
    }
    static std::vector<T*> All(Engine& engine) {
        std::vector<T*> out;
        if (auto* list = engine.FindSingleton<EnabledList>()) {
            list->Compact();
            out.reserve(list->items_.size());
            for (const Ref<T>& r : list->items_) out.push_back(r.Get());
        }
        return out;
    }

private:
    // Drops the holes and the components that went away without being disabled, keeping the order.
    void Compact() {
        std::size_t kept = 0;
        at_.clear();
        for (Ref<T>& r : items_) {
            if (T* c = r.Get()) {
                at_[c] = kept;
                if (&items_[kept] != &r) items_[kept] = r;
                ++kept;
            }
        }
        items_.resize(kept);
        holes_ = 0;
    }

    std::vector<Ref<T>> items_;
    std::unordered_map<const T*, std::size_t> at_;
    std::size_t holes_ = 0;
};

} // namespace lumbera
