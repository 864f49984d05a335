/*
 * Turns a label's text and style into one text draw. TextDraw takes the plain text, colour and
 * weight from the cached parse and the font from the registry or the label's own fields, then
 * scales and fades them by the last layout.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/ui/script_face.h"
#include "platform/ui/ui_draw_list.h"

namespace platform {

const RichText& Label::Parsed() const {
    // Both the text and the rich-text switch are compared, since flipping the switch changes the
    // result for the same text. The initial cache already fits an empty plain label.
    if (parsedFrom_ != text || parsedRich_ != richText) {
        if (richText)
            parsed_ = ParseRichText(text);
        else
            parsed_ = {text, std::nullopt, false};
        parsedFrom_ = text;
        parsedRich_ = richText;
    }
    return parsed_;
}

FontAsset Label::DrawnFont() const {
    if (!font.empty()) {
        if (const std::optional<FontAsset> asset = FontRegistry::Find(font)) return *asset;
        WarnOnce("font (no such font asset)");
    }
    return {face, bold};
}

void Label::AppendOwnDraws(UiDrawList& list) const {
    list.AddText(TextDraw());
}

UiTextDraw Label::TextDraw() const {
    const RichText& rich = Parsed();
    const glm::vec4 base = Sane(color, glm::vec4{1}, "color");
    UiTextDraw draw;
    draw.rect = Laid().screen;
    draw.text = rich.plain;
    draw.color = rich.dominantColor ? *rich.dominantColor : base;
    // Opacities multiply: a tag at 0.5 in a label at 0.5 draws at 0.25 before the layout's alpha
    // is applied.
    if (rich.dominantColor) draw.color.a *= base.a;
    draw.color.a *= Laid().alpha;
    const float size = Sane(fontSize, 40, "fontSize");
    draw.pixelSize = std::fmax(0.0f, size) * std::fabs(Laid().pixelScale.y);
    draw.align = align;
    const FontAsset drawn = DrawnFont();
    // The text's script can still override the font asset's face, while the weight stays.
    draw.face = FaceForText(draw.text, drawn.face);
    draw.bold = drawn.bold || rich.mostlyBold;
    draw.outlineColor = Sane(outlineColor, glm::vec4{0}, "outlineColor");
    draw.outlineColor.a *= Laid().alpha;
    draw.wrap = wrap;
    return draw;
}

Label& AddTextLabel(Widget& parent, const std::string& name, const std::string& text, float size,
                    glm::vec4 color) {
    Label& l = parent.AddChild<Label>(name);
    l.text = text;
    l.fontSize = size;
    l.color = color;
    l.raycastTarget = false;
    return l;
}

}  // namespace platform
