#include "engine/render/SpriteRenderer.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace lumbera {

namespace {

// The engine's enabled sprite renderers, in the order they were enabled.
struct EnabledSpriteRenderers {
    std::vector<Ref<SpriteRenderer>> renderers;
};

} // namespace

void SpriteRenderer::OnEnable() { GetEngine().Singleton<EnabledSpriteRenderers>().renderers.emplace_back(this); }

void SpriteRenderer::OnDisable() {
    if (auto* list = GetEngine().FindSingleton<EnabledSpriteRenderers>())
        std::erase_if(list->renderers, [this](const Ref<SpriteRenderer>& r) { return r.Get() == this || !r; });
}

std::vector<SpriteRenderer*> SpriteRenderer::AllEnabled(Engine& engine) {
    std::vector<SpriteRenderer*> out;
    if (auto* list = engine.FindSingleton<EnabledSpriteRenderers>())
        for (const Ref<SpriteRenderer>& r : list->renderers)
            if (SpriteRenderer* renderer = r.Get()) out.push_back(renderer);
    return out;
}

} // namespace lumbera
