#pragma once

#include "engine/scene/Fields.h"
#include "engine/ui/Graphic.h"

namespace lumbera {

// The fields every graphic kind has, first in its field list.
template <class T> Fields<T> GraphicFields() {
    return Fields<T>()
        .template Property<&Graphic::Color, &Graphic::SetColor>("color")
        .template Property<&Graphic::RaycastTarget, &Graphic::SetRaycastTarget>("raycastTarget");
}

} // namespace lumbera
