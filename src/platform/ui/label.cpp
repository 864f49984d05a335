#include "platform/ui/label.h"

#include <cmath>

#include "platform/ui/ui_draw_list.h"

namespace platform {

const RichText& Label::Parsed() const {
    if (parsedFrom_ != text) {
        parsed_ = ParseRichText(text);
        parsedFrom_ = text;
    }
    return parsed_;
}

void Label::AppendOwnDraws(UiDrawList& list) const {
    const RichText& rich = Parsed();
    const glm::vec4 base = Sane(color, glm::vec4{1}, "color");
    UiTextDraw draw;
    draw.rect = Laid().screen;
    draw.text = rich.plain;
    draw.color = rich.dominantColor ? *rich.dominantColor : base;
    if (rich.dominantColor) draw.color.a *= base.a;
    draw.color.a *= Laid().alpha;
    const float size = Sane(fontSize, 40, "fontSize");
    draw.pixelSize = std::fmax(0.0f, size) * std::fabs(Laid().pixelScale.y);
    draw.align = align;
    draw.face = face;
    draw.bold = bold || rich.mostlyBold;
    draw.outlineColor = Sane(outlineColor, glm::vec4{0}, "outlineColor");
    draw.outlineColor.a *= Laid().alpha;
    draw.wrap = wrap;
    list.AddText(std::move(draw));
}

}  // namespace platform
