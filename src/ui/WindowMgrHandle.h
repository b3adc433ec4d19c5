#pragma once

#include "ui/WindowMgr.h"

#include <memory>
#include <utility>

namespace lumbera {

// What a script holds for a window manager: the engine's own one, or one the script made, which the handle
// owns.
class WindowMgrHandle {
public:
    explicit WindowMgrHandle(WindowMgr& shared) : mgr_(&shared) {}
    explicit WindowMgrHandle(std::shared_ptr<WindowMgr> owned) : owned_(std::move(owned)), mgr_(owned_.get()) {}

    WindowMgr& Get() const { return *mgr_; }
    bool Owned() const { return owned_ != nullptr; }
    friend bool operator==(const WindowMgrHandle& a, const WindowMgrHandle& b) { return a.mgr_ == b.mgr_; }

private:
    std::shared_ptr<WindowMgr> owned_;
    WindowMgr* mgr_;
};

} // namespace lumbera
