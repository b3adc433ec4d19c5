#pragma once

#include "content/ResourceMgr.h"

#include <memory>
#include <utility>

namespace lumbera {

// What a script holds for a resource manager: the engine's own one (kept by the engine, which outlives every
// script call) or one the script made, which the handle owns and shares with the tasks it started.
class ResourceMgrHandle {
public:
    explicit ResourceMgrHandle(ResourceMgr& shared) : mgr_(&shared) {}
    explicit ResourceMgrHandle(std::shared_ptr<ResourceMgr> owned) : owned_(std::move(owned)), mgr_(owned_.get()) {}

    ResourceMgr& Get() const { return *mgr_; }
    // Null for the engine's manager.
    const std::shared_ptr<ResourceMgr>& Owned() const { return owned_; }
    friend bool operator==(const ResourceMgrHandle& a, const ResourceMgrHandle& b) { return a.mgr_ == b.mgr_; }

private:
    std::shared_ptr<ResourceMgr> owned_;
    ResourceMgr* mgr_;
};

} // namespace lumbera
