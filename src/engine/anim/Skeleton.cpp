/*
 * Holds one posed copy of shared skeleton data: local bone values that animations change, world
 * matrices worked out from them, and what each slot shows. Bones and slots point into the shared
 * data, and shown attachments point into either the skeleton's own skin copy or the data's default
 * skin. Replacing the skin therefore means looking the attachments up again. Changes to local bone
 * values reach the world transforms only at the next UpdateWorldTransform.
 */
#include "engine/anim/Skeleton.h"

#include <glm/trigonometric.hpp>

#include <cmath>
#include <numeric>

namespace lumbera {

// The direction of the bone's world x axis, the column (a, c), in degrees from -180 to 180. A
// matrix with a = 0 and c = 2 gives 90.
float SkeletonBone::WorldRotation() const { return glm::degrees(std::atan2(c, a)); }

// The raw pointers set here stay valid because data_ shares ownership of the content. The draw
// order gets its size before the setup pose is applied, which only fills the elements that exist.
Skeleton::Skeleton(Engine& engine, std::shared_ptr<const SkeletonDataContent> data)
    : Object(engine), data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    drawOrder_.resize(slots_.size());
    SetToSetupPose();
    UpdateWorldTransform();
}

// Works in two passes around the replacement of skin_, because attachments of the old skin live
// inside that copy and their names must be saved first.
void Skeleton::SetSkin(const Skin* skin) {
    // Which attachment each slot should show, by name, before the old skin's copy goes.
    std::vector<std::string> names(slots_.size());
    std::vector<bool> change(slots_.size(), false);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SkeletonRegionAttachment* now = slots_[i].attachment;
        const std::string& setup = slots_[i].data->attachment;
        // Comparing the pointers, not just the names, tells an attachment of the old skin from one
        // of the same name in the default skin.
        if (now && hasSkin_ && skin_.Find(int(i), now->name) == now) {
            names[i] = now->name;
            change[i] = true;
        } else if (!setup.empty() && (!now || (!hasSkin_ && skin && skin->Find(int(i), setup)))) {
            // Without a skin before, the new skin's setup attachments show, over the default skin's.
            names[i] = setup;
            change[i] = true;
        } else if (now) {
            names[i] = now->name; // from the default skin: looked up again, the new skin may have one
        }
    }
    hasSkin_ = skin != nullptr;
    skin_ = skin ? *skin : Skin();
    // Marked slots search the new skin and then the default one. Other slots that show something
    // search the default skin only, so they keep the default attachment even if the new skin has
    // one of that name.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (change[i])
            slots_[i].attachment = GetAttachment(int(i), names[i]);
        else if (slots_[i].attachment)
            slots_[i].attachment = data_->DefaultSkin() ? data_->DefaultSkin()->Find(int(i), names[i]) : nullptr;
    }
}

bool Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = data_->FindSkin(name);
    if (!skin) return false;
    SetSkin(skin);
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Resets local values only; the world transforms stay as they were until UpdateWorldTransform
// runs.
void Skeleton::SetBonesToSetupPose() {
    for (SkeletonBone& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    std::iota(drawOrder_.begin(), drawOrder_.end(), 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = slots_[i].data->color;
        slots_[i].attachment = GetAttachment(int(i), slots_[i].data->attachment);
    }
}

SkeletonBone* Skeleton::FindBone(std::string_view name) {
    const int i = data_->FindBone(name);
    return i >= 0 ? &bones_[size_t(i)] : nullptr;
}

SkeletonSlot* Skeleton::FindSlot(std::string_view name) {
    const int i = data_->FindSlot(name);
    return i >= 0 ? &slots_[size_t(i)] : nullptr;
}

const SkeletonRegionAttachment* Skeleton::GetAttachment(int slot, std::string_view name) const {
    if (name.empty()) return nullptr;
    if (hasSkin_)
        if (const SkeletonRegionAttachment* a = skin_.Find(slot, name)) return a;
    if (const Skin* d = data_->DefaultSkin()) return d->Find(slot, name);
    return nullptr;
}

// A failed lookup leaves the slot showing what it did before.
bool Skeleton::SetAttachment(std::string_view slot, std::string_view attachment) {
    const int i = data_->FindSlot(slot);
    if (i < 0) return false;
    if (attachment.empty()) {
        slots_[size_t(i)].attachment = nullptr;
        return true;
    }
    const SkeletonRegionAttachment* a = GetAttachment(i, attachment);
    if (!a) return false;
    slots_[size_t(i)].attachment = a;
    return true;
}

// Runs in a single pass, so a parent must stand before its children in bones_; otherwise a child
// would be combined with the parent's transform from the previous update.
void Skeleton::UpdateWorldTransform() {
    for (SkeletonBone& b : bones_) {
        const float r = glm::radians(b.rotation);
        const float cs = std::cos(r), sn = std::sin(r);
        // The local matrix is rotation times scale. With a rotation of 90 degrees, scaleX 2 and
        // scaleY 1 it is about 0 -1 / 2 0, so the x axis points up with length 2.
        const float la = cs * b.scaleX, lb = -sn * b.scaleY, lc = sn * b.scaleX, ld = cs * b.scaleY;
        if (b.parent < 0) {
            b.a = la;
            b.b = lb;
            b.c = lc;
            b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        const SkeletonBone& p = bones_[size_t(b.parent)];
        // Parent matrix times local matrix, so a parent's scale and rotation carry over to all its
        // descendants. The local position goes through the parent's matrix too, before the
        // parent's position is added.
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    }
}

} // namespace lumbera
