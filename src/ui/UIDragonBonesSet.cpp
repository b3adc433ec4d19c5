/*
 * Works out one uniform x and y scale from the canvas size when the component awakes, and leaves
 * the transform untouched if the result is not finite.
 */
#include "ui/UIDragonBonesSet.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Transform.h"
#include "ui/ScreenRatioInfo.h"

#include <cmath>

namespace lumbera {

void UIDragonBonesSet::Awake() {
    // With the default ratios, a wide screen whose canvas is 1284 across gives 1284 / 12.84 = 100.
    // On a narrow one, a canvas height of 2000 gives 2000 * 0.56 / 12.84, about 87.2.
    const ScreenRatioInfo& info = ScreenRatioInfo::Of(GetEngine());
    const float a =
        UseRatio < info.ScreenRatio ? info.CanvasRealWidth / SizeRatio : info.CanvasRealHeight * UseRatio / SizeRatio;
    // A zero SizeRatio would give an endless scale; the animation keeps its own then.
    if (!std::isfinite(a)) {
        GetEngine().GetLog().Warning("UIDragonBonesSet on '" + GetSceneObject().Name() +
                                     "': SizeRatio 0 gives no scale; the scale stays");
        return;
    }
    GetTransform().SetLocalScale({a, a, 1.0f});
}

void UIDragonBonesSet::Register(ComponentRegistry& registry) {
    using D = UIDragonBonesSet;
    registry.Register<D>(Fields<D>().Field<&D::SizeRatio>("SizeRatio").Field<&D::UseRatio>("UseRatio"));
}

} // namespace lumbera
