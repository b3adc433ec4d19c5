#pragma once

#include "engine/assets/Sprite.h"
#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

namespace lumbera {

// A bone of the setup pose: parent index (-1 for the root, which comes first), local placement.
struct SkeletonBoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0; // rotation in degrees, counter-clockwise
    float scaleX = 1, scaleY = 1;
    float length = 0;
};

// A slot in setup draw order: the bone it follows, its colour and the attachment it shows at setup.
struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    glm::vec4 color{1.0f};
    std::string attachment; // empty: none
};

// A textured rectangle placed relative to its slot's bone. corners are its four corners in bone space
// (bottom-left, top-left, top-right, bottom-right), worked out once from the placement.
struct SkeletonRegionAttachment {
    std::string name;
    std::string spriteName;
    std::string spriteBundle; // empty: the skeleton's own bundle
    std::string spriteWhere;  // the JSON path of the sprite reference, for messages
    Ref<Sprite> sprite;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 1, height = 1;
    glm::vec4 color{1.0f};
    std::array<glm::vec2, 4> corners{};

    void ComputeCorners();
};

// A user event's defaults.
struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// How a key eases towards the next one.
struct SkeletonCurve {
    enum class Kind { Linear, Stepped, Bezier } kind = Kind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // The eased fraction (0..1) of the way to the next key at fraction t of the time between them.
    float Ease(float t) const;
};

// Bone timelines: rotate keys hold an angle added to the setup rotation; translate keys (x, y) added to the
// setup position; scale keys (x, y) multiplying the setup scale.
struct SkeletonBoneTimeline {
    enum class Kind { Rotate, Translate, Scale } kind = Kind::Rotate;
    int bone = 0;
    struct Key {
        float time = 0;
        glm::vec2 value{0.0f};
        SkeletonCurve curve;
    };
    std::vector<Key> keys;
};

struct SkeletonColorTimeline {
    int slot = 0;
    struct Key {
        float time = 0;
        glm::vec4 color{1.0f};
        SkeletonCurve curve;
    };
    std::vector<Key> keys;
};

// Steps between attachments of a slot; an empty name shows none.
struct SkeletonAttachmentTimeline {
    int slot = 0;
    struct Key {
        float time = 0;
        std::string name;
    };
    std::vector<Key> keys;
};

// Each key holds the whole draw order as slot indices (empty: the setup order).
struct SkeletonDrawOrderKey {
    float time = 0;
    std::vector<int> order;
};

struct SkeletonEventKey {
    float time = 0;
    int event = 0;
    std::string name; // the event's
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0; // the last key's time
    std::vector<SkeletonBoneTimeline> bones;
    std::vector<SkeletonColorTimeline> colors;
    std::vector<SkeletonAttachmentTimeline> attachments;
    std::vector<SkeletonDrawOrderKey> drawOrder;
    std::vector<SkeletonEventKey> events;
};

} // namespace lumbera
