/*
 * Registers the world and the UI skeleton component, adding the same five skeleton fields to each
 * through one generic lambda.
 */
#include "engine/anim/SkeletonComponents.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/scene/Fields.h"
#include "engine/ui/GraphicFields.h"

namespace lumbera {

void RegisterSkeletonComponents(ComponentRegistry& registry) {
    // The fields both skeleton components have, after their own kind's.
    auto skeletonFields = []<class T>(Fields<T> fields) {
        // T is a template parameter here, so the template keyword is required: without it the
        // compiler would read the < after Reference as less-than.
        return fields.template Reference<&T::skeletonData_>("skeletonData")
            .template Property<&T::InitialSkinName, &T::SetInitialSkinName>("initialSkinName")
            .template Property<&T::AnimationName, &T::SetAnimationName>("animationName")
            .template Property<&T::Loop, &T::SetLoop>("loop")
            .template Property<&T::TimeScale, &T::SetTimeScale>("timeScale");
    };
    registry.Register<SkeletonAnimation>(skeletonFields(Fields<SkeletonAnimation>()));
    registry.Register<SkeletonGraphic>(skeletonFields(GraphicFields<SkeletonGraphic>()));
}

} // namespace lumbera
