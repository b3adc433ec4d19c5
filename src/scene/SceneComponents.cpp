/*
 * Makes the scene's component types known to a component registry, together with the members that
 * can be filled by name. Three types are described in place, through Fields lists naming their
 * members; the others describe themselves in their own static Register, called from here. A type
 * added to the scene needs its entry or call in this function too.
 */
#include "scene/SceneComponents.h"

#include "engine/scene/Fields.h"
#include "scene/DragonAnimcontroll.h"
#include "scene/DragonBullet3d.h"
#include "scene/EntityCamera.h"
#include "scene/EntityFlash.h"
#include "scene/LightningAnim.h"
#include "scene/MainLobbyAnim.h"
#include "scene/MonoEntity.h"
#include "scene/MonsterAnimcontroll.h"
#include "scene/RotateSelf.h"
#include "scene/SceneBgMove.h"
#include "scene/SceneData.h"
#include "scene/SpineAnimPlayer.h"
#include "scene/SpineSkinControll.h"
#include "scene/TweenMaterialColor.h"
#include "scene/spineAutoPlay.h"

namespace lumbera {

void RegisterSceneComponents(ComponentRegistry& registry) {
    using E = MonoEntity;
    // Single references, lists of references and plain values use different calls. The quoted name
    // is separate from the member pointer, so renaming a C++ member leaves the registered name as
    // it was until the string is changed too.
    registry.Register<E>(Fields<E>()
                             .Reference<&E::EntityAnim>("EntityAnim")
                             .Reference<&E::EntityAnim2>("EntityAnim2")
                             .Reference<&E::BackTrans>("BackTrans")
                             .ReferenceList<&E::FireTrans>("FireTrans")
                             .ReferenceList<&E::HandTrans>("HandTrans")
                             .Reference<&E::MiddleTrans>("MiddleTrans")
                             .Reference<&E::BottomTrans>("BottomTrans")
                             .Reference<&E::ChestTrans>("ChestTrans")
                             .Reference<&E::TopTrans>("TopTrans")
                             .Field<&E::m_AnimSpeed>("m_AnimSpeed")
                             .Field<&E::m_NowAnim>("m_NowAnim"));
    using F = EntityFlash;
    registry.Register<F>(Fields<F>()
                             .Field<&F::FlashFreeze>("FlashFreeze")
                             .Field<&F::flashColor>("flashColor")
                             .Field<&F::endColor>("endColor"));
    // The empty field list registers the type without naming members, so its colours and intervals
    // start from the defaults in the class.
    registry.Register<MonsterAnimcontroll>(Fields<MonsterAnimcontroll>());
    SpineSkinControll::Register(registry);
    SpineAnimPlayer::Register(registry);
    spineAutoPlay::Register(registry);
    DragonAnimcontroll::Register(registry);
    DragonBullet3d::Register(registry);
    MainLobbyAnim::Register(registry);
    EntityCamera::Register(registry);
    LightningAnim::Register(registry);
    TweenMaterialColor::Register(registry);
    RotateSelf::Register(registry);
    SceneBgMove::Register(registry);
    SceneData::Register(registry);
}

} // namespace lumbera
