#pragma once

#include "engine/anim/SkeletonData.h"
#include "engine/scene/Object.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// A bone of a skeleton instance: its local placement (what animations change) and its world transform
// (skeleton space: a 2 x 2 matrix a b / c d and a position), worked out by UpdateWorldTransform.
struct SkeletonBone {
    const SkeletonBoneData* data = nullptr;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    glm::vec2 LocalToWorld(glm::vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    // The world position of the bone's end (its length along its x axis).
    glm::vec2 Tip() const { return LocalToWorld({data->length, 0.0f}); }
    float WorldRotation() const;
};

struct SkeletonSlot {
    const SkeletonSlotData* data = nullptr;
    glm::vec4 color{1.0f};
    const SkeletonRegionAttachment* attachment = nullptr;
};

// One posed instance of skeleton data: bones, slots with colour and attachment, the draw order and the skin.
// The skeleton keeps its data's content alive. Attachments are looked up in its skin first, then in the
// data's "default" skin.
class Skeleton : public Object {
    LUMBERA_TYPE(Skeleton, Object)
public:
    Skeleton(Engine& engine, std::shared_ptr<const SkeletonDataContent> data);

    const SkeletonDataContent& Data() const { return *data_; }
    const std::shared_ptr<const SkeletonDataContent>& SharedData() const { return data_; }
    std::vector<SkeletonBone>& Bones() { return bones_; }
    const std::vector<SkeletonBone>& Bones() const { return bones_; }
    std::vector<SkeletonSlot>& Slots() { return slots_; }
    const std::vector<SkeletonSlot>& Slots() const { return slots_; }
    // Slot indices, first drawn first.
    std::vector<int>& DrawOrder() { return drawOrder_; }
    const std::vector<int>& DrawOrder() const { return drawOrder_; }

    // The skin's copy the skeleton holds; null without one.
    const Skin* GetSkin() const { return hasSkin_ ? &skin_ : nullptr; }
    // Slots showing an attachment of the old skin show the new skin's attachment of the same name (the default
    // skin's, or none, when it has none); slots showing nothing, and, when there was no skin before, slots whose
    // setup attachment the new skin has, show their setup attachment from it. Other slots keep what they show.
    // Null removes the skin.
    void SetSkin(const Skin* skin);
    // The data's skin of that name; false (nothing changes) when there is none.
    bool SetSkin(std::string_view name);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Colours, setup attachments (through the skin) and the draw order.
    void SetSlotsToSetupPose();

    SkeletonBone* FindBone(std::string_view name);
    SkeletonSlot* FindSlot(std::string_view name);
    int FindBoneIndex(std::string_view name) const { return data_->FindBone(name); }
    int FindSlotIndex(std::string_view name) const { return data_->FindSlot(name); }
    // In the skin, then the default skin; null when neither has it (or the name is empty).
    const SkeletonRegionAttachment* GetAttachment(int slot, std::string_view name) const;
    // False when the slot is unknown or the attachment is not found (an empty name clears it).
    bool SetAttachment(std::string_view slot, std::string_view attachment);

    // World transforms of every bone from the local ones, parents first.
    void UpdateWorldTransform();

private:
    std::shared_ptr<const SkeletonDataContent> data_;
    std::vector<SkeletonBone> bones_;
    std::vector<SkeletonSlot> slots_;
    std::vector<int> drawOrder_;
    Skin skin_;
    bool hasSkin_ = false;
};

} // namespace lumbera
