/*
 * Shows a long list in a scroll view with only enough cells for the visible lines. OnInit takes
 * the layout, and OnInitView finds the template and the grid, empties the grid and fills the first
 * window. After that each scroll event becomes a line number, and SetUpdateRectItem keeps the
 * cells still inside the window, parks the others in unUseItem and has CreateItem fill the gaps,
 * from parked cells first. The grid is sized for all dataCount entries, so the scroll range fits
 * the data and not the cells. An OnInit call must come before entries are added or deleted.
 */
#include "ui/UIGroup.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "ui/UIGroupContentItem.h"

#include <cmath>
#include <cstdlib>

namespace lumbera {

// Accepts null and returns an empty text for it, so the error messages can pass a part that was
// not found.
std::string UIGroup::TextOf(const Object* o) {
    if (!o) return "";
    if (const auto* c = Cast<Component>(o)) return c->GetSceneObject().Name() + " (" + o->Type().name + ")";
    if (const auto* s = Cast<SceneObject>(o)) return s->Name() + " (SceneObject)";
    return std::string("(") + o->Type().name + ")";
}

// A number outside 0 to 2 becomes None instead of an invalid enum value.
void UIGroup::SetArrangementValue(int32_t v) { arrangement = v >= 0 && v <= 2 ? Arrangement(v) : Arrangement::None; }

void UIGroup::SetPaddingValues(const std::vector<double>& v) {
    if (v.size() != 4) {
        GetEngine().GetLog().Warning("UIGroup on '" + GetSceneObject().Name() +
                                     "': Padding needs four numbers (left, right, top, bottom), got " +
                                     std::to_string(v.size()));
        return;
    }
    Padding = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
}

void UIGroup::OnInit(int32_t itemCount) {
    // perLine replaces whatever maxPerLine held; the other overload takes the number from its
    // caller.
    maxPerLine = perLine;
    OnInitView(itemCount);
}

void UIGroup::OnInit(int32_t itemCount, float heightSpace, float widthSpace, Arrangement ment, int32_t itemsPerLine) {
    arrangement = ment;
    maxPerLine = itemsPerLine;
    cellWidthSpace = widthSpace;
    cellHeightSpace = heightSpace;
    OnInitView(itemCount);
}

void UIGroup::OnInitView(int32_t itemCount) {
    viewRectTransform = Cast<RectTransform>(&GetTransform());
    scrollRect = GetSceneObject().GetComponent<ScrollRect>();
    Transform* renderer = GetTransform().Find("Renderer");
    Transform* gridChild = GetTransform().Find("Grid");
    template_ = renderer ? &renderer->GetSceneObject() : nullptr;
    grid = gridChild ? Cast<RectTransform>(gridChild) : nullptr;
    // The cell size includes the template's own scale: 200 by 100 at scale 0.5 gives cells of 100
    // by 50.
    if (auto* t = renderer ? Cast<RectTransform>(renderer) : nullptr) {
        const glm::vec2 size = t->GetRect().Size();
        cellHeight = size.y * t->LocalScale().y;
        cellWidth = size.x * t->LocalScale().x;
    }
    if (!scrollRect || !grid || !template_) {
        GetEngine().GetLog().Error("异常:请检测<" + GetSceneObject().Name() +
                                   ">对象上UIWarpContent对应ScrollRect、grid、renderer 是否存在值...." +
                                   TextOf(scrollRect.Get()) + " _" + TextOf(grid.Get()) + "_" +
                                   TextOf(template_.Get()));
        return;
    }
    // Zero makes OnInteriorInit see a changed count and size the grid, even when the list is set
    // up again with the same number of entries.
    dataCount = 0;
    scrollRect->SetContent(grid.Get());
    grid->SetSizeDelta({5, 5});
    // Detaching is what lowers ChildCount, so the loop ends whether or not Destroy removes the
    // object at once.
    while (grid->ChildCount() > 0) {
        SceneObject& child = grid->Child(0)->GetSceneObject();
        child.GetTransform().SetParent(nullptr);
        GetEngine().Destroy(&child);
    }
    listItem.clear();
    unUseItem.clear();
    if (itemCount > 0) {
        SetNormalizedPosition(1);
        OnInteriorInit(itemCount);
    }
}

void UIGroup::OnInteriorInit(int32_t itemCount) {
    SetScrollArrangement();
    if (itemCount != dataCount) {
        dataCount = itemCount;
        SetUpdateContentSize();
    }
    auto& changed = scrollRect->OnValueChanged();
    // Setting up the list again would otherwise add a second handler. This also drops listeners
    // that other code put on the same scroll view.
    changed.RemoveAllListeners();
    changed.AddListener([self = Ref<UIGroup>(this)](glm::vec2 p) {
        if (UIGroup* list = self.Get()) list->OnValueChanged(p);
    });
    unUseItem.clear();
    listItem.clear();
    // Needs the viewCount set by SetScrollArrangement above; the window would have the wrong
    // length without it.
    SetUpdateRectItem(0);
}

void UIGroup::SetScrollArrangement() {
    const glm::vec2 view = viewRectTransform ? viewRectTransform->GetRect().Size() : glm::vec2(0.0f);
    switch (arrangement) {
    case Arrangement::None:
        scrollRect->SetHorizontal(false);
        scrollRect->SetVertical(false);
        // Without scrolling the window is maxPerLine lines of maxPerLine cells, so a value of 4
        // shows at most the first 16 entries.
        viewCount = maxPerLine;
        break;
    case Arrangement::Vertical:
        scrollRect->SetHorizontal(false);
        scrollRect->SetVertical(true);
        // The extra line covers a view that stands between two lines: a view of 480 fits 4 cells
        // of 120, but scrolled by 60 it touches 5.
        viewCount = cellHeight > 0 ? int32_t(std::ceil(view.y / cellHeight)) + 1 : 1;
        break;
    case Arrangement::Horizontal:
        scrollRect->SetHorizontal(true);
        scrollRect->SetVertical(false);
        viewCount = cellWidth > 0 ? int32_t(std::ceil(view.x / cellWidth)) + 1 : 1;
        break;
    }
}

void UIGroup::SetUpdateContentSize() {
    if (!grid || maxPerLine <= 0) return;
    // A partly filled last line counts as a whole one. Ten entries at 3 per line make 4 lines;
    // with a cell height of 100, a gap of 10 and 5 of spacing at top and bottom, the height is 10
    // + 400 + 30 = 440.
    const float lines = std::ceil(float(dataCount) / float(maxPerLine));
    glm::vec2 size = grid->SizeDelta();
    if (arrangement == Arrangement::Vertical) {
        size.y = BottomSpacing() + TopSpacing() + cellHeight * lines + cellHeightSpace * (lines - 1);
    } else if (arrangement == Arrangement::Horizontal) {
        size.x = RightSpacing() + LeftSpacing() + cellWidth * lines + cellWidthSpace * (lines - 1);
        size.y = 10;
    } else {
        return;
    }
    grid->SetSizeDelta(size);
}

glm::vec3 UIGroup::GetLocalPositionByIndex(int32_t i) const {
    // A maxPerLine of zero counts as 1 to avoid dividing by zero. With 3 per line, index 7 has col
    // 1 and row 2: in a vertical list the second cell of the third row, in a horizontal one the
    // second cell down in the third column.
    const int32_t n = maxPerLine != 0 ? maxPerLine : 1;
    const float col = float(i % n), row = float(i / n);
    switch (arrangement) {
    case Arrangement::None:
        return {(cellWidth + cellWidthSpace) * col, -(cellHeight + cellHeightSpace) * row, 0};
    case Arrangement::Vertical:
        return {LeftSpacing() + (cellWidth + cellWidthSpace) * col,
                -(cellHeight + cellHeightSpace) * row - TopSpacing(), 0};
    case Arrangement::Horizontal:
        return {LeftSpacing() + (cellWidth + cellWidthSpace) * row,
                -(cellHeight + cellHeightSpace) * col - TopSpacing(), 0};
    }
    return {0, 0, 0};
}

bool UIGroup::Showing(int32_t dataIndex) const {
    for (const Ref<UIGroupContentItem>& item : listItem)
        if (item && item->index == dataIndex) return true;
    return false;
}

void UIGroup::SetUpdateRectItem(int32_t line) {
    if (line < 0) return;
    curScrollPerLineIndex = line;
    const int32_t first = line * maxPerLine;
    const int32_t end = (line + viewCount) * maxPerLine;
    // Runs backwards because erasing shifts only the elements behind the current one. References
    // to destroyed items are dropped without being parked.
    for (size_t i = listItem.size(); i-- > 0;) {
        UIGroupContentItem* item = listItem[i].Get();
        if (item && item->index >= first && item->index < end) continue;
        if (item) {
            item->SetIndex(-1);
            unUseItem.push_back(listItem[i]);
        }
        listItem.erase(listItem.begin() + std::ptrdiff_t(i));
    }
    if (first >= end) return;
    // Near the end of the list the window reaches past the data, hence the test against dataCount.
    for (int32_t d = first; d < first + viewCount * maxPerLine; ++d)
        if (d < dataCount && !Showing(d)) CreateItem(d);
}

void UIGroup::CreateItem(int32_t dataIndex) {
    Ref<UIGroupContentItem> item;
    // A parked cell may have been destroyed in the meantime; such references are discarded until a
    // live one turns up or the pool is empty.
    while (!item && !unUseItem.empty()) {
        item = unUseItem.front();
        unUseItem.erase(unUseItem.begin());
    }
    if (!item) {
        if (!template_ || !grid) {
            GetEngine().GetLog().Error("异常。UIWarpContent addChild(goPrefab = null  || parent = null)");
            return;
        }
        SceneObject* copy = GetEngine().Instantiate(*template_);
        copy->SetLayer(grid->GetSceneObject().Layer());
        copy->GetTransform().SetParent(grid.Get(), false);
        if (!copy->GetComponent<lumbera::CanvasGroup>()) copy->AddComponent<lumbera::CanvasGroup>();
        item = copy->AddComponent<UIGroupContentItem>();
    }
    // The owner is set before the index, so the item already knows its list when SetIndex runs.
    item->SetWarpContent(this);
    item->SetIndex(dataIndex);
    listItem.push_back(item);
}

int32_t UIGroup::GetCurScrollPerLineIndex() const {
    if (!grid) return 0;
    const glm::vec2 p = grid->AnchoredPosition();
    if (arrangement == Arrangement::Vertical)
        return int32_t(std::floor(std::abs(p.y) / (cellHeight + cellHeightSpace)));
    if (arrangement == Arrangement::Horizontal)
        return int32_t(std::floor(std::abs(p.x) / (cellWidth + cellWidthSpace)));
    return 0;
}

void UIGroup::OnValueChanged(glm::vec2 normalized) {
    // Positions past the ends (an elastic pull) are ignored; the ends themselves count, or a fast scroll that
    // lands on the first or last line would leave those lines empty.
    if (arrangement == Arrangement::Horizontal && (normalized.x < 0 || normalized.x >= 1.1f)) return;
    if (arrangement == Arrangement::Vertical && (normalized.y >= 1.1f || normalized.y < 0)) return;
    int32_t line = GetCurScrollPerLineIndex();
    if (maxPerLine <= 0 || line >= dataCount / maxPerLine) return;
    if (grid && grid->AnchoredPosition().y < 0) line = 0;
    if (line != curScrollPerLineIndex) SetUpdateRectItem(line);
}

void UIGroup::UpdataInitializeItem() {
    if (listItem.empty() || !onInitializeItem) return;
    // The callback may change the list: it walks a copy.
    const std::vector<Ref<UIGroupContentItem>> items = listItem;
    // The callback is tested again in each round because a call may clear it.
    for (const Ref<UIGroupContentItem>& item : items)
        if (item && onInitializeItem) onInitializeItem(&item->GetSceneObject(), item->index);
}

void UIGroup::ResetPosition() {
    if (!scrollRect || !grid || !template_ || grid->AnchoredPosition() == glm::vec2(0.0f)) return;
    SetUpdateRectItem(0);
    grid->SetAnchoredPosition({0, 0});
}

void UIGroup::SetNormalizedPosition(float normalized) {
    if (!scrollRect) return;
    if (arrangement == Arrangement::Vertical) scrollRect->SetVerticalNormalizedPosition(normalized);
    if (arrangement == Arrangement::Horizontal) scrollRect->SetHorizontalNormalizedPosition(normalized);
}

void UIGroup::SetViewNormalizedPosition(float normalized) {
    SetNormalizedPosition(normalized);
    // Called directly so that the window is updated before this returns, without relying on the
    // scroll view to raise its event.
    OnValueChanged({normalized, normalized});
}

void UIGroup::AddEndItem() {
    if (!scrollRect || !grid) {
        GetEngine().GetLog().Error("异常:请检测<" + GetSceneObject().Name() +
                                   ">对象上UIWarpContent对应ScrollRect、grid、ItemTemplate 是否存在值...." +
                                   TextOf(scrollRect.Get()) + " _" + TextOf(grid.Get()));
        return;
    }
    // A list set up with no entries has neither its scroll listener nor its viewCount yet, so the
    // first entry goes through OnInteriorInit.
    if (dataCount <= 0)
        OnInteriorInit(dataCount + 1);
    else
        AddItem(dataCount);
}

void UIGroup::AddItem() {
    AddEndItem();
    // Zero is the opposite end from the 1 that OnInitView starts at.
    SetViewNormalizedPosition(0);
}

void UIGroup::AddItem(int32_t dataIndex) {
    // An index equal to dataCount is valid and appends.
    if (dataIndex < 0 || dataIndex > dataCount || !grid) return;
    bool lastShown = false;
    for (size_t i = listItem.size(); i-- > 0 && !lastShown;)
        lastShown = listItem[i] && listItem[i]->index >= dataCount - 1;
    ++dataCount;
    SetUpdateContentSize();
    // Items refilled by the callback may be changed by it: walk a copy.
    const std::vector<Ref<UIGroupContentItem>> items = listItem;
    // If the last entry had a cell, the cells from dataIndex on move up by one: with 0 to 4 shown,
    // inserting at 2 turns 2, 3 and 4 into 3, 4 and 5, and the refill below creates 2. Otherwise
    // the cells keep their places and are only given their index again.
    for (const Ref<UIGroupContentItem>& item : items)
        if (item && item->index >= dataIndex) item->SetIndex(lastShown ? item->index + 1 : item->index);
    if (lastShown) SetUpdateRectItem(GetCurScrollPerLineIndex());
}

void UIGroup::DelItem(int32_t dataIndex) {
    if (dataIndex < 0 || dataIndex >= dataCount || !grid) return;
    // Kept to detect the loss of a whole line. Going from 10 to 9 entries at 3 per line drops from
    // 4 lines to 3; from 9 to 8 the size stays and the view is not moved.
    const glm::vec2 before = grid->GetRect().Size();
    const size_t materialised = listItem.size();
    const int32_t count = dataCount;
    --dataCount;
    SetUpdateContentSize();
    for (size_t i = listItem.size(); i-- > 0;) {
        // A copy, since the list element is erased below while the item is still needed.
        Ref<UIGroupContentItem> item = listItem[i];
        if (!item) continue;
        if (item->index == dataIndex) {
            listItem.erase(listItem.begin() + std::ptrdiff_t(i));
            // With more entries than cells, the freed cell is parked for the entry that moves into
            // the window. When each entry had its own cell there is nothing left for it to show,
            // and it is destroyed.
            if (materialised < size_t(count)) {
                item->SetIndex(-1);
                unUseItem.push_back(item);
            } else {
                GetEngine().Destroy(&item->GetSceneObject());
            }
        } else if (item->index > dataIndex) {
            item->SetIndex(item->index - 1);
        }
    }
    // A shorter content pulls the view back by one line where there is room for it.
    if (before != grid->GetRect().Size()) {
        glm::vec2 p = grid->AnchoredPosition();
        const glm::vec2 view = viewRectTransform ? viewRectTransform->GetRect().Size() : glm::vec2(0.0f);
        const glm::vec2 gridSize = grid->GetRect().Size();
        if (arrangement == Arrangement::Vertical && p.y >= cellHeight + cellHeightSpace && view.y < gridSize.y)
            p.y -= cellHeight + cellHeightSpace;
        if (arrangement == Arrangement::Horizontal && p.x >= cellWidth + cellWidthSpace && view.x < gridSize.x)
            p.x -= cellWidth + cellWidthSpace;
        grid->SetAnchoredPosition(p);
    }
    // Needed even if the line has not changed, because the shift down leaves the end of the window
    // without a cell.
    SetUpdateRectItem(GetCurScrollPerLineIndex());
}

void UIGroup::OnDestroy() {
    // Also ends an UpdataInitializeItem loop in progress, which tests the callback before each
    // call. The emptied references make later calls such as AddItem and ResetPosition return
    // early.
    onInitializeItem = {};
    grid = nullptr;
    template_ = nullptr;
    scrollRect = nullptr;
    listItem.clear();
    unUseItem.clear();
}

void UIGroup::Register(ComponentRegistry& registry) {
    using G = UIGroup;
    // arrangement and Padding go through their setters, so loaded values get the same range and
    // length checks as values set by code.
    registry.Register<G>(Fields<G>()
                             .Property<&G::ArrangementValue, &G::SetArrangementValue>("arrangement")
                             .Field<&G::maxPerLine>("maxPerLine")
                             .Field<&G::cellWidthSpace>("cellWidthSpace")
                             .Field<&G::cellHeightSpace>("cellHeightSpace")
                             .Property<&G::PaddingValues, &G::SetPaddingValues>("Padding")
                             .Field<&G::perLine>("perLine"));
    // The cell component is registered along with the list, so callers need to register only
    // UIGroup.
    UIGroupContentItem::Register(registry);
}

} // namespace lumbera
