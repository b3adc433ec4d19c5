/*
 * Holds a text's content and style and measures its layout on demand. Setters that affect the
 * layout mark the stored results stale instead of measuring; queries go through Measure, which
 * lays the text out again only when needed. An unwrapped and a wrapped layout are kept side by
 * side, so asking for the preferred width does not push out the wrapped one.
 */
#include "engine/ui/Text.h"

#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace lumbera {

namespace {

// An enum can carry a number outside its named values through a cast. The check throws before the
// caller assigns, so the old setting stays in place.
template <class E> E Checked(E value, int last, const char* what, const char* range) {
    int n = static_cast<int>(value);
    if (n < 0 || n > last)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(n) + " is not one of " + range);
    return value;
}

} // namespace

void Text::Changed() {
    unwrapped_.valid = false;
    wrapped_.valid = false;
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Text::SetFont(Font* font) {
    font_ = font;
    Changed();
}

Font* Text::FontInUse() const {
    if (Font* font = font_.Get()) return font;
    return Font::Default(GetEngine());
}

void Text::SetFontSize(int size) {
    fontSize_ = size;
    Changed();
}

void Text::SetFontStyle(FontStyle style) {
    fontStyle_ = Checked(style, 3, "font style", "0 (Normal) to 3 (BoldAndItalic)");
    Changed();
}

void Text::SetAlignment(TextAnchor alignment) {
    alignment_ = Checked(alignment, 8, "alignment", "0 (UpperLeft) to 8 (LowerRight)");
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    horizontalOverflow_ = Checked(mode, 1, "horizontal overflow", "0 (Wrap) and 1 (Overflow)");
    // The unwrapped layout is measured at width 0 whatever the mode, so it stays valid.
    wrapped_.valid = false;
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    verticalOverflow_ = Checked(mode, 1, "vertical overflow", "0 (Truncate) and 1 (Overflow)");
}

void Text::SetLineSpacing(float spacing) {
    if (!std::isfinite(spacing))
        throw std::invalid_argument("line spacing " + std::to_string(spacing) + " is not a finite number");
    lineSpacing_ = spacing;
    Changed();
}

// A result of 0 means no wrapping, and Layout then falls back to the unwrapped measurement.
float Text::WrapWidth() const {
    if (horizontalOverflow_ != HorizontalWrapMode::Wrap) return 0;
    const auto* rect = Cast<RectTransform>(&GetTransform());
    return rect ? rect->GetRect().width : 0;
}

const TextLayout& Text::Measure(Cached& cache, float wrapWidth) const {
    const Font* font = FontInUse();
    const ObjectId id = font ? font->Id() : ObjectId{};
    // Font and width are looked up anew for each query and can change without a setter running,
    // such as when the rectangle is resized, so they are compared here beside the valid flag.
    if (cache.valid && cache.font == id && cache.wrapWidth == wrapWidth) return cache.layout;
    cache.layout = LayOutText(text_, font, {fontSize_, fontStyle_, lineSpacing_, wrapWidth});
    cache.font = id;
    cache.wrapWidth = wrapWidth;
    cache.valid = true;
    ++measurements_;
    return cache.layout;
}

const TextLayout& Text::Layout() const {
    float width = WrapWidth();
    return width > 0 ? Measure(wrapped_, width) : Measure(unwrapped_, 0);
}

float Text::PreferredWidth() const { return Measure(unwrapped_, 0).widest; }

float Text::PreferredHeight() const { return std::max(0.0f, Layout().Height()); }

size_t Text::VisibleLines() const {
    const TextLayout& layout = Layout();
    if (verticalOverflow_ == VerticalWrapMode::Overflow || layout.lineHeight <= 0) return layout.lines.size();
    const auto* rect = Cast<RectTransform>(&GetTransform());
    if (!rect) return layout.lines.size();
    // A line shows when all of it lies inside; a little slack keeps an exact fit from rounding away.
    auto fit = static_cast<size_t>(std::max(0.0f, std::floor(rect->GetRect().height / layout.lineHeight + 1e-4f)));
    return std::min(fit, layout.lines.size());
}

} // namespace lumbera
