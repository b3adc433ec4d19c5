#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace lumbera {

// A text label on the canvas.
class Text : public Graphic {
    LUMBERA_TYPE(Text, Graphic)
public:
    using Graphic::Graphic;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }

private:
    std::string text_;
    int fontSize_ = 14;
};

} // namespace lumbera
