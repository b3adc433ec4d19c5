/*
 * Walks from an object up through its parents and refuses interaction at the first enabled group
 * that is not interactable.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/SceneObject.h"

namespace lumbera {

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const auto& c : o->Components()) {
            if (!c->Is<CanvasGroup>() || !c->Enabled()) continue;
            const auto& group = static_cast<const CanvasGroup&>(*c);
            if (!group.Interactable()) return false;
            // Only noted here, so that the object's remaining groups are still checked.
            stop = stop || group.IgnoreParentGroups();
        }
        if (stop) return true;
    }
    return true;
}

} // namespace lumbera
