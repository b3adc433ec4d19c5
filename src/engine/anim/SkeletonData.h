#pragma once

#include "engine/anim/SkeletonDataTypes.h"
#include "engine/anim/Skin.h"
#include "engine/scene/Asset.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// What a skeleton file holds: bones (parents first), slots in setup draw order, skins, events, animations.
struct SkeletonDataContent {
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::vector<Skin> skins;
    int defaultSkin = -1; // the skin named "default", if any
    std::vector<SkeletonEventData> events;
    std::vector<SkeletonAnimationData> animations;

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindEvent(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Skin* DefaultSkin() const { return defaultSkin >= 0 ? &skins[size_t(defaultSkin)] : nullptr; }
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;
    // Every attachment of every skin, for resolving their sprites once.
    template <class F> void ForEachAttachment(F&& f) {
        for (Skin& skin : skins)
            for (const Skin::Entry& e : skin.Entries()) f(const_cast<SkeletonRegionAttachment&>(e.attachment));
    }
};

// The content of an "X.skeleton.json" file (the format is in the README). Null with error ("/bones/2/parent:
// no bone 'hip' before this one") on bad JSON, a bad shape, names that do not resolve or keys out of time order.
// Sprites are not looked up here: each attachment keeps its sprite's name and JSON path.
std::optional<SkeletonDataContent> ParseSkeletonJson(std::string_view json, std::string& error);

// A skeleton file as an asset. Skeletons made from it share its content, which stays alive as long as any of
// them does, even when the asset is destroyed first.
class SkeletonData : public Asset {
    LUMBERA_TYPE(SkeletonData, Asset)
public:
    SkeletonData(Engine& engine, std::string name, SkeletonDataContent content)
        : Asset(engine, std::move(name)), content_(std::make_shared<const SkeletonDataContent>(std::move(content))) {}

    const SkeletonDataContent& Content() const { return *content_; }
    const std::shared_ptr<const SkeletonDataContent>& Shared() const { return content_; }

    const Skin* FindSkin(std::string_view name) const { return content_->FindSkin(name); }
    const SkeletonAnimationData* FindAnimation(std::string_view name) const { return content_->FindAnimation(name); }

private:
    std::shared_ptr<const SkeletonDataContent> content_;
};

} // namespace lumbera
