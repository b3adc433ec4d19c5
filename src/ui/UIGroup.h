#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiEvent.h"
#include "script/binding/Handler.h"
#include "script/binding/StackObject.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lumbera {

class ComponentRegistry;
class RectTransform;
class SceneObject;
class ScrollRect;
class UIGroupContentItem;

// A recycling list or grid on a scroll view. The script keeps the data and tells the list only how many items
// there are; the list materialises the lines in view plus one from its "Renderer" child and places them in its
// "Grid" child, hides the items that scroll out and reuses them for the data that scrolls in, and has the script
// fill each one through onInitializeItem(item object, data index).
class UIGroup : public Component {
    LUMBERA_TYPE(UIGroup, Component)
public:
    enum class Arrangement : int32_t { None = 0, Horizontal = 1, Vertical = 2 };
    using InitializeItem = script::Handler<void(SceneObject*, int32_t)>;
    // Margins inside the content rectangle.
    struct RectOffset {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
    };

    using Component::Component;

    Arrangement arrangement = Arrangement::None;
    InitializeItem onInitializeItem;
    Ref<RectTransform> viewRectTransform;
    int32_t maxPerLine = 2;
    float cellWidth = 0;
    float cellHeight = 0;
    float cellWidthSpace = 0;
    float cellHeightSpace = 0;
    RectOffset Padding;
    int32_t perLine = 1;
    int32_t viewCount = 0;
    Ref<lumbera::ScrollRect> scrollRect;
    Ref<RectTransform> grid;
    Ref<SceneObject> template_;
    int32_t dataCount = 0;
    int32_t curScrollPerLineIndex = -1;
    std::vector<Ref<UIGroupContentItem>> listItem;
    // A first-in first-out queue; a vector, so reuse allocates nothing once it has grown.
    std::vector<Ref<UIGroupContentItem>> unUseItem;

    float LeftSpacing() const { return float(Padding.left); }
    void SetLeftSpacing(float v) { Padding.left = int32_t(v); }
    float RightSpacing() const { return float(Padding.right); }
    void SetRightSpacing(float v) { Padding.right = int32_t(v); }
    float TopSpacing() const { return float(Padding.top); }
    void SetTopSpacing(float v) { Padding.top = int32_t(v); }
    float BottomSpacing() const { return float(Padding.bottom); }
    void SetBottomSpacing(float v) { Padding.bottom = int32_t(v); }

    // maxPerLine = perLine, then sets the list up for itemCount data items.
    void OnInit(int32_t itemCount);
    // The full form; the height gap comes before the width gap.
    void OnInit(int32_t itemCount, float heightSpace, float widthSpace, Arrangement ment, int32_t itemsPerLine);
    // Fills every item in use again (the script's data changed).
    void UpdataInitializeItem();
    void ResetPosition();
    // The scroll view's normalised position along the arrangement's axis.
    void SetNormalizedPosition(float normalized);
    // As SetNormalizedPosition, then updates the items at once as the scroll view would report it.
    void SetViewNormalizedPosition(float normalized);
    void AddEndItem();
    // AddEndItem, then scrolls to the end position 0.
    void AddItem();
    void AddItem(int32_t dataIndex);
    void DelItem(int32_t dataIndex);
    glm::vec3 GetLocalPositionByIndex(int32_t index) const;
    // The scroll view's value-changed handler.
    void OnValueChanged(glm::vec2 normalized);

    void OnDestroy() override;
    bool Steps() const override { return false; }

    static void Register(ComponentRegistry& registry);

private:
    void OnInitView(int32_t itemCount);
    void OnInteriorInit(int32_t itemCount);
    void SetScrollArrangement();
    void SetUpdateContentSize();
    void SetUpdateRectItem(int32_t line);
    void CreateItem(int32_t dataIndex);
    int32_t GetCurScrollPerLineIndex() const;
    bool Showing(int32_t dataIndex) const;
    int32_t ArrangementValue() const { return int32_t(arrangement); }
    void SetArrangementValue(int32_t v);
    std::vector<double> PaddingValues() const {
        return {double(Padding.left), double(Padding.right), double(Padding.top), double(Padding.bottom)};
    }
    void SetPaddingValues(const std::vector<double>& v);
    // "Name (Type)" of a piece, or "" when it is missing.
    static std::string TextOf(const Object* o);
};

} // namespace lumbera
