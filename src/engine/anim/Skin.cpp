/*
 * Stores attachments in a flat list searched linearly, with at most one entry per slot and name.
 */
#include "engine/anim/Skin.h"

namespace lumbera {

void Skin::SetAttachment(int slot, SkeletonRegionAttachment attachment) {
    for (Entry& e : entries_)
        if (e.slot == slot && e.attachment.name == attachment.name) {
            e.attachment = std::move(attachment);
            return;
        }
    entries_.push_back({slot, std::move(attachment)});
}

// The pointer leads into the entry list, so adding attachments or clearing the skin can leave it
// dangling.
const SkeletonRegionAttachment* Skin::Find(int slot, std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.slot == slot && e.attachment.name == name) return &e.attachment;
    return nullptr;
}

void Skin::AddSkin(const Skin& other) {
    if (&other == this) return;
    for (const Entry& e : other.entries_) SetAttachment(e.slot, e.attachment);
}

} // namespace lumbera
