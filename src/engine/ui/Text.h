#pragma once

#include "engine/assets/Font.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <cstddef>
#include <string>

namespace lumbera {

class ComponentRegistry;

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
// What a line wider than the rectangle does: wraps onto the next line, or runs past the sides.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// What lines below the rectangle do: are left out, or run past the bottom.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// A text label on the canvas: the text, its font (the engine's default font unless one is set), size in
// pixels, style, colour (the graphic's), alignment, overflow and line spacing. What it shows is plain data:
// Layout() gives its lines for the drawing. Preferred sizes come from the font's real metrics: the width of
// the widest line (only explicit line breaks count), and the height of its lines (wrapped at the rectangle's
// width when it wraps) times the line height and the line spacing. Measuring is cached: reading the sizes
// again measures nothing until the text, a setting, the font or (when wrapping) the rectangle's width
// changes. Without any font it measures as zero size. The rich-text flag is kept; markup is not read.
class Text : public Graphic {
    LUMBERA_TYPE(Text, Graphic)
public:
    using Graphic::Graphic;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    // The font that was set (null: none, or it was destroyed).
    Font* GetFont() const { return font_.Get(); }
    void SetFont(Font* font);
    // The font text is measured with: the one set, else the engine's default font; null when neither is there.
    Font* FontInUse() const;
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    // Out-of-range values (a script's number) are refused with std::invalid_argument.
    FontStyle GetFontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    float LineSpacing() const { return lineSpacing_; }
    // A spacing that is not a finite number is refused with std::invalid_argument.
    void SetLineSpacing(float spacing);
    bool SupportRichText() const { return richText_; }
    void SetSupportRichText(bool on) { richText_ = on; }

    float PreferredWidth() const;
    float PreferredHeight() const;
    // The lines as they lie in the rectangle: wrapped at its width when the text wraps.
    const TextLayout& Layout() const;
    // How many of the layout's lines the rectangle shows: all of them unless vertical overflow truncates,
    // then those that fit in its height.
    size_t VisibleLines() const;

    // How many times the text was laid out, for tests and benchmarks of the cache.
    size_t Measurements() const { return measurements_; }

private:
    friend void RegisterUiComponents(ComponentRegistry& registry);

    // A layout and what it was made for.
    struct Cached {
        bool valid = false;
        ObjectId font;
        float wrapWidth = 0;
        TextLayout layout;
    };

    void Changed();
    // The rectangle's width when the text wraps, else 0.
    float WrapWidth() const;
    const TextLayout& Measure(Cached& cache, float wrapWidth) const;

    std::string text_;
    Ref<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1;
    bool richText_ = true;

    mutable Cached unwrapped_; // explicit line breaks only: the preferred width
    mutable Cached wrapped_;   // at the rectangle's width
    mutable size_t measurements_ = 0;
};

} // namespace lumbera
