/*
 * Turns a posed skeleton into textured quads, then narrows them to one texture so that they can go
 * out as a single mesh. Bone world transforms must be up to date before collecting, because
 * corners are placed through them.
 */
#include "engine/anim/SkeletonQuads.h"

#include "engine/anim/Skeleton.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

namespace lumbera {

void CollectSkeletonQuads(const Skeleton& skeleton, std::vector<SkeletonQuad>& out) {
    out.clear();
    const std::vector<SkeletonSlot>& slots = skeleton.Slots();
    const std::vector<SkeletonBone>& bones = skeleton.Bones();
    for (int index : skeleton.DrawOrder()) {
        const SkeletonSlot& slot = slots[size_t(index)];
        const SkeletonRegionAttachment* a = slot.attachment;
        if (!a) continue;
        const Sprite* sprite = a->sprite.Get();
        const Texture* texture = sprite ? sprite->GetTexture() : nullptr;
        // Also keeps the divisions below away from a zero size.
        if (!texture || texture->Width() <= 0 || texture->Height() <= 0) continue;
        const glm::vec4 color = slot.color * a->color;
        if (color.a <= 0.0f) continue;
        const SkeletonBone& bone = bones[size_t(slot.data->bone)];
        SkeletonQuad q;
        for (size_t i = 0; i < 4; ++i) q.positions[i] = bone.LocalToWorld(a->corners[i]);
        const Rect& r = sprite->GetRect();
        const float w = float(texture->Width()), h = float(texture->Height());
        // Pixels to texture fractions: a rectangle at x 64, 64 wide, on a 256 pixel texture gives
        // u0 = 0.25 and u1 = 0.5.
        const float u0 = r.x / w, u1 = (r.x + r.width) / w, v0 = r.y / h, v1 = (r.y + r.height) / h;
        q.uvs = {glm::vec2(u0, v0), glm::vec2(u0, v1), glm::vec2(u1, v1), glm::vec2(u1, v0)};
        q.color = color;
        q.texture = texture;
        out.push_back(q);
    }
}

// Compacts in place without shrinking the vector. With textures A, B, A the third quad is copied
// to index 1 and 2 is returned, while index 2 still holds its old quad.
size_t KeepFirstTexture(std::vector<SkeletonQuad>& quads, const Texture** otherTexture) {
    *otherTexture = nullptr;
    if (quads.empty()) return 0;
    const Texture* first = quads.front().texture;
    size_t kept = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        if (quads[i].texture != first) {
            if (!*otherTexture) *otherTexture = quads[i].texture;
            continue;
        }
        if (kept != i) quads[kept] = quads[i];
        ++kept;
    }
    return kept;
}

} // namespace lumbera
