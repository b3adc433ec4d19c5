#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lumbera {

// What a per-frame pass steps, in the order it was added; each once however often it is added. One taken out
// while the list is walked becomes a hole there (so the walk's indices stay valid) and the list is closed up
// when the walk ends; ones added during a walk wait for the next one.
template <class T> class StepList {
public:
    void Add(T& item) {
        if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
    }
    void Remove(T& item) {
        auto it = std::find(items_.begin(), items_.end(), &item);
        if (it == items_.end()) return;
        if (walking_) {
            *it = nullptr;
            holes_ = true;
        } else {
            items_.erase(it);
        }
    }
    size_t Size() const { return items_.size(); }

    template <class F> void ForEach(F&& each) {
        walking_ = true;
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i)
            if (T* item = items_[i]) each(*item);
        walking_ = false;
        if (holes_) {
            std::erase(items_, nullptr);
            holes_ = false;
        }
    }

private:
    std::vector<T*> items_;
    bool walking_ = false;
    bool holes_ = false;
};

} // namespace lumbera
