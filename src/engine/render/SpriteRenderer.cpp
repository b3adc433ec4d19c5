/*
 * Lists the renderer with its engine's enabled sprite renderers from OnEnable until OnDisable,
 * which is where AllEnabled finds it.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/EnabledList.h"

namespace lumbera {

void SpriteRenderer::OnEnable() { EnabledList<SpriteRenderer>::Add(*this); }

void SpriteRenderer::OnDisable() { EnabledList<SpriteRenderer>::Remove(*this); }

std::vector<SpriteRenderer*> SpriteRenderer::AllEnabled(Engine& engine) {
    return EnabledList<SpriteRenderer>::All(engine);
}

} // namespace lumbera
