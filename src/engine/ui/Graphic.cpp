/*
 * Adds a RectTransform to the graphic's scene object on waking.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void Graphic::Awake() { GetSceneObject().AddComponent<RectTransform>(); }

} // namespace lumbera
