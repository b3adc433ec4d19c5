/*
 * Ties a pooled list item to its UIGroup and shows one data index at a time. SetWarpContent must
 * run before SetIndex: it supplies the list and placement that SetIndex uses, and without a list
 * the item ends up hidden.
 */
#include "ui/UIGroupContentItem.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIGroup.h"

namespace lumbera {

void UIGroupContentItem::SetWarpContent(UIGroup* list) {
    warpContent = list;
    mTransform = &GetTransform();
    GetSceneObject().SetActive(true);
    CanvasGroup = GetSceneObject().GetComponent<lumbera::CanvasGroup>();
}

void UIGroupContentItem::SetIndex(int32_t value) {
    index = value;
    UIGroup* list = warpContent.Get();
    if (list && mTransform) mTransform->SetLocalPosition(list->GetLocalPositionByIndex(value));
    // With a callback set, index 3 is filled first and then gets alpha 1 and raycasts; -1 skips
    // the callback and gets alpha 0.
    const bool shown = list && list->onInitializeItem && value >= 0;
    if (shown) list->onInitializeItem(&GetSceneObject(), value);
    // The callback may have destroyed the item.
    if (lumbera::CanvasGroup* group = CanvasGroup.Get()) {
        group->SetAlpha(shown ? 1.0f : 0.0f);
        group->SetBlocksRaycasts(shown);
    }
}

void UIGroupContentItem::OnDestroy() { warpContent = nullptr; }

void UIGroupContentItem::Register(ComponentRegistry& registry) {
    using I = UIGroupContentItem;
    registry.Register<I>(Fields<I>().Field<&I::index>("index"));
}

} // namespace lumbera
