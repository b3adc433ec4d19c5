#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <vector>

namespace lumbera {

class Skeleton;
class Texture;

// One region attachment as drawn: corners in skeleton space (bottom-left, top-left, top-right, bottom-right),
// texture coordinates counted right and up from the texture's bottom-left, slot colour times attachment colour.
struct SkeletonQuad {
    std::array<glm::vec2, 4> positions;
    std::array<glm::vec2, 4> uvs;
    glm::vec4 color;
    const Texture* texture = nullptr;
};

// The quads of the skeleton's visible attachments (with a sprite, not fully transparent) in draw order;
// out is emptied first and keeps its storage.
void CollectSkeletonQuads(const Skeleton& skeleton, std::vector<SkeletonQuad>& out);

// The quads on the first quad's texture, in order, moved to the front of quads; returns how many. A quad on
// another texture is left out, and *otherTexture set to it (the first such), so the caller can say so.
size_t KeepFirstTexture(std::vector<SkeletonQuad>& quads, const Texture** otherTexture);

} // namespace lumbera
