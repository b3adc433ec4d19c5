#pragma once

#include <memory>
#include <utility>

namespace lumbera {

// What a script holds for a manager: the engine's own one (kept by the engine, which outlives every script
// call) or one the script made, which the handle owns and may share with the tasks it started.
template <class T> class ManagerHandle {
public:
    explicit ManagerHandle(T& shared) : mgr_(&shared) {}
    explicit ManagerHandle(std::shared_ptr<T> owned) : owned_(std::move(owned)), mgr_(owned_.get()) {}

    T& Get() const { return *mgr_; }
    // Null for the engine's manager.
    const std::shared_ptr<T>& Owned() const { return owned_; }
    friend bool operator==(const ManagerHandle& a, const ManagerHandle& b) { return a.mgr_ == b.mgr_; }

private:
    std::shared_ptr<T> owned_;
    T* mgr_;
};

} // namespace lumbera
