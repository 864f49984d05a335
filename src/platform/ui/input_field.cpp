/*
 * Edits the text of a one-line field and draws it. Insert and Erase change only the text and
 * report whether it changed; they call no callbacks, so that is left to the caller. Drawing picks
 * text or placeholder from the focus state and the text.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/ui/script_face.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/utf8_text.h"

namespace platform {
namespace {

// A one-line field has no use for line breaks, tabs or other control characters.
bool IsControl(std::string_view character) {
    // Characters of several bytes are kept; only single-byte ones are tested.
    if (character.size() != 1) return false;
    const auto c = static_cast<unsigned char>(character[0]);
    return c < 0x20 || c == 0x7F;
}

}  // namespace

bool InputField::Insert(std::string_view typed) {
    std::string valid;
    if (AppendValidUtf8(typed, valid) > 0) {
        Log::Warning("Input field '" + name +
                     "' was sent text that is not UTF-8; those bytes "
                     "are left out");
    }
    // The limit counts characters, so the existing text is measured once and the count is kept up
    // while appending. With limit 5 and "abc", typing "d", a tab and "ef" gives "abcde": the tab
    // uses no place and "f" is dropped. Text already over the limit takes nothing more but is not
    // cut.
    std::size_t count = Utf8Length(text);
    const std::size_t limit = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0;
    bool changed = false;
    std::string_view rest = valid;
    while (!rest.empty() && (limit == 0 || count < limit)) {
        const std::string_view character = rest.substr(0, Utf8CharLength(rest));
        rest.remove_prefix(character.size());
        if (IsControl(character)) continue;
        text.append(character);
        ++count;
        changed = true;
    }
    return changed;
}

bool InputField::Erase() {
    if (text.empty()) return false;
    Utf8PopBack(text);
    return true;
}

void InputField::AppendOwnDraws(UiDrawList& list) const {
    Selectable::AppendOwnDraws(list);
    // Focus alone hides the placeholder, so an empty focused field shows just the caret.
    const bool showPlaceholder = text.empty() && !focused_;
    UiTextDraw draw;
    const float scale = std::fabs(Laid().pixelScale.x);
    const float inset = std::fmax(0.0f, Sane(padding, 20, "padding")) * scale;
    const UiRect& r = Laid().screen;
    draw.rect = {r.x + inset, r.y, std::fmax(0.0f, r.w - 2 * inset), r.h};
    draw.text = showPlaceholder ? placeholder : text;
    if (focused_) draw.text += '|';
    draw.color =
        Sane(showPlaceholder ? placeholderColor : textColor, glm::vec4{0, 0, 0, 1}, "text colour");
    draw.color.a *= Laid().alpha;
    draw.pixelSize =
        std::fmax(0.0f, Sane(fontSize, 40, "fontSize")) * std::fabs(Laid().pixelScale.y);
    draw.align = align;
    // Chosen from what is really drawn, so a placeholder in another script gets a fitting face
    // too.
    draw.face = FaceForText(draw.text, face);
    draw.bold = bold;
    list.AddText(std::move(draw));
}

}  // namespace platform
