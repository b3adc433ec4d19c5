/*
 * Copies the Order field to the renderers on the component's own object, but only when Set is
 * called; changing Order alone has no effect on drawing.
 */
#include "ui/SortOrderSet.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Methods.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void SortOrderSet::Set() {
    // A sprite renderer draws outside the renderer family but sorts the same way.
    if (auto* renderer = GetSceneObject().GetComponent<Renderer>()) renderer->SetSortingOrder(Order);
    // The two lookups are independent, so an object carrying both kinds gets the same order on
    // both.
    if (auto* sprite = GetSceneObject().GetComponent<SpriteRenderer>()) sprite->SetSortingOrder(Order);
}

void SortOrderSet::Register(ComponentRegistry& registry) {
    registry.Register<SortOrderSet>(Fields<SortOrderSet>().Field<&SortOrderSet::Order>("Order"),
                                    Methods<SortOrderSet>().Method<&SortOrderSet::Set>("Set"));
}

} // namespace lumbera
