#pragma once

#include "engine/anim/SkeletonDataTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// A named set of attachments, each for one slot under one attachment name. Skins combine: AddSkin copies
// another's entries in, replacing the ones of the same slot and name.
class Skin {
public:
    Skin() = default;
    explicit Skin(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetAttachment(int slot, SkeletonRegionAttachment attachment);
    const SkeletonRegionAttachment* Find(int slot, std::string_view name) const;
    void AddSkin(const Skin& other);
    void Clear() { entries_.clear(); }

    struct Entry {
        int slot = 0;
        SkeletonRegionAttachment attachment;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    std::string name_;
    std::vector<Entry> entries_;
};

} // namespace lumbera
