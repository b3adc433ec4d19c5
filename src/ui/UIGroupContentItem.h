#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstdint>

namespace lumbera {

class CanvasGroup;
class ComponentRegistry;
class Transform;
class UIGroup;

// One reused item of a recycling list: it remembers the data index it shows. Setting the index places the
// item at that index's cell and has the list's fill callback fill it; index -1 (or no callback) leaves it
// transparent and untouchable but active, ready for reuse.
class UIGroupContentItem : public Component {
    LUMBERA_TYPE(UIGroupContentItem, Component)
public:
    using Component::Component;

    int32_t Index() const { return index; }
    void SetIndex(int32_t value);
    // Joins the list: remembers it, takes the own placement and canvas group, and activates the item.
    void SetWarpContent(UIGroup* list);

    int32_t index = -1;
    Ref<Transform> mTransform;
    Ref<UIGroup> warpContent;
    Ref<lumbera::CanvasGroup> CanvasGroup;

    void OnDestroy() override;
    bool Steps() const override { return false; }

    static void Register(ComponentRegistry& registry);
};

} // namespace lumbera
