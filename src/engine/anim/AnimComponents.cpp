/*
 * Tells the component registry which template fields the two animation components have, tying each
 * text key to a member or to a getter and setter.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animation>(Fields<Animation>()
                                     .ReferenceList<&Animation::clips>("clips")
                                     .Reference<&Animation::clip>("clip")
                                     .Field<&Animation::playAutomatically>("playAutomatically"));
    // The keys are separate from the C++ names: "runtimeAnimatorController" fills controller_, and
    // speed goes through its accessors.
    registry.Register<Animator>(Fields<Animator>()
                                    .Reference<&Animator::controller_>("runtimeAnimatorController")
                                    .Property<&Animator::Speed, &Animator::SetSpeed>("speed"));
}

} // namespace lumbera
