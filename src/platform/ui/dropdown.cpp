/*
 * Works out where an open option list lies on screen, which option a point hits, and what is drawn
 * for the closed box and the list. Drawing and hit testing both go through OptionRect, which
 * slices up the rectangle from ListRect, so they agree only if given the same screenHeight. Every
 * position comes from Laid(), so a layout must have run first.
 */
#include "platform/ui/dropdown.h"

#include <cmath>

#include "platform/ui/layout_frame.h"
#include "platform/ui/ui_draw_list.h"

namespace platform {

float Dropdown::ItemPixels() const {
    const float height = Sane(itemHeight, 0, "itemHeight");
    // The scale's sign only says the widget is mirrored, so the absolute value keeps heights
    // positive.
    if (height > 0) return height * std::fabs(Laid().pixelScale.y);
    return Laid().screen.h;
}

UiRect Dropdown::ListRect(float screenHeight) const {
    const UiRect& box = Laid().screen;
    const float height = ItemPixels() * static_cast<float>(options.size());
    UiRect list{box.x, box.y - height, box.w, height};
    if (list.y < 0) {
        // No room below: open upwards when that fits, else keep it on screen from the bottom.
        const float above = box.y + box.h;
        // A box at y 50, 40 high, with three 40-pixel options would start at -70. The list moves
        // to 90 if 210 fits the screen height, else to 0.
        list.y = above + height <= screenHeight ? above : 0;
    }
    return list;
}

UiRect Dropdown::OptionRect(int index, float screenHeight) const {
    const UiRect list = ListRect(screenHeight);
    const float item = ItemPixels();
    // Y grows upwards, so option 0 takes the highest slice: in a list at y 100 with three 40-pixel
    // options it starts at 180 and option 2 at 100.
    return {list.x, list.y + list.h - static_cast<float>(index + 1) * item, list.w, item};
}

int Dropdown::OptionAt(glm::vec2 screenPoint, float screenHeight) const {
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        if (RectContains(OptionRect(i, screenHeight), screenPoint)) return i;
    }
    return -1;
}

UiTextDraw Dropdown::TextAt(const UiRect& rect, const std::string& text) const {
    UiTextDraw draw;
    const float inset =
        std::fmax(0.0f, Sane(padding, 20, "padding")) * std::fabs(Laid().pixelScale.x);
    // The inset comes off both sides; a box narrower than two insets gets zero width, not a
    // negative one.
    draw.rect = {rect.x + inset, rect.y, std::fmax(0.0f, rect.w - 2 * inset), rect.h};
    draw.text = text;
    draw.color = Sane(textColor, glm::vec4{0, 0, 0, 1}, "textColor");
    draw.color.a *= Laid().alpha;
    draw.pixelSize =
        std::fmax(0.0f, Sane(fontSize, 40, "fontSize")) * std::fabs(Laid().pixelScale.y);
    draw.align = TextAlign::Left;
    draw.face = face;
    draw.bold = bold;
    return draw;
}

void Dropdown::AppendOwnDraws(UiDrawList& list) const {
    Selectable::AppendOwnDraws(list);
    const bool valid = value >= 0 && value < static_cast<int>(options.size());
    // An empty option list is not worth a warning, whatever the value is.
    if (!valid && !options.empty()) WarnOnce("value (no such option)");
    if (valid) list.AddText(TextAt(Laid().screen, options[static_cast<std::size_t>(value)]));
}

void Dropdown::AppendListDraws(UiDrawList& list, float screenHeight) const {
    UiQuadDraw background;
    background.rect = ListRect(screenHeight);
    background.color = Sane(listColor, glm::vec4{1}, "listColor");
    background.color.a *= Laid().alpha;
    list.AddQuad(std::move(background));
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        const UiRect rect = OptionRect(i, screenHeight);
        // The highlight is queued after the background and before this option's text.
        if (i == value) {
            UiQuadDraw highlight;
            highlight.rect = rect;
            highlight.color = Sane(selectedColor, glm::vec4{1}, "selectedColor");
            highlight.color.a *= Laid().alpha;
            list.AddQuad(std::move(highlight));
        }
        list.AddText(TextAt(rect, options[static_cast<std::size_t>(i)]));
    }
}

}  // namespace platform
