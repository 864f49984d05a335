#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/render/render_frame.h"
#include "platform/ui/selectable.h"

namespace platform {

/// A one-line text box. Clicking it gives it the focus; while focused, Canvas::TypeText,
/// Backspace and Submit edit it. Editing ends (onEndEdit) on Submit, on a press anywhere else,
/// or when the field is hidden or made not interactable. While focused the text is drawn with
/// a caret after it; when empty and not focused, the placeholder is drawn instead.
class InputField : public Selectable {
  public:
    std::string text;
    std::string placeholder;
    /// The most characters (not bytes) typing may reach; 0 or less means no limit. Text set
    /// by the game is not cut.
    int characterLimit = 0;
    float fontSize = 40;  // reference pixels
    glm::vec4 textColor{0, 0, 0, 1};
    glm::vec4 placeholderColor{0.5f, 0.5f, 0.5f, 1};
    TextAlign align = TextAlign::Left;
    FontFace face = FontFace::Latin;
    bool bold = false;
    /// Space kept free on the left and right of the text, in reference pixels.
    float padding = 20;
    /// After every change made by typing.
    std::function<void(const std::string&)> onValueChanged;
    /// When editing ends, with the final text.
    std::function<void(const std::string&)> onEndEdit;

    const char* Kind() const override { return "InputField"; }
    bool Focused() const { return focused_; }

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;

  private:
    friend class Canvas;

    /// Appends typed text as far as the limit allows, leaving out control characters and
    /// bytes that are not UTF-8; returns whether the text changed.
    bool Insert(std::string_view typed);
    /// Removes the last character; returns whether there was one.
    bool Erase();

    bool focused_ = false;
};

}  // namespace platform
