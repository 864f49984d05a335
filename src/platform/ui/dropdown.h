#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/render_frame.h"
#include "platform/ui/selectable.h"

namespace platform {

/// A box showing the chosen option; clicking it opens the list of options under it (above it
/// when there is no room below), drawn over everything else. While the list is open a press
/// outside it only closes it. Choosing an option sets `value` and, when that changed it, calls
/// onValueChanged.
class Dropdown : public Selectable {
  public:
    std::vector<std::string> options;
    /// The chosen option's index. The game may set it directly (no callback is called then);
    /// an index outside `options` shows an empty caption.
    int value = 0;
    std::function<void(int)> onValueChanged;

    float fontSize = 40;  // reference pixels
    glm::vec4 textColor{0, 0, 0, 1};
    FontFace face = FontFace::Latin;
    bool bold = false;
    float padding = 20;  // reference pixels left of the caption and of each option
    /// The height of one option in reference pixels; 0 or less uses the dropdown's own height.
    float itemHeight = 0;
    glm::vec4 listColor{1, 1, 1, 1};
    /// The background of the option currently chosen.
    glm::vec4 selectedColor{0.85f, 0.85f, 0.85f, 1};

    const char* Kind() const override { return "Dropdown"; }
    bool IsOpen() const { return open_; }

    /// Where the open list is, in screen pixels (bottom-left origin), after a layout.
    UiRect ListRect(float screenHeight) const;
    /// Option `index` inside ListRect(); the first option is at the top.
    UiRect OptionRect(int index, float screenHeight) const;
    /// The option under a screen point, or -1.
    int OptionAt(glm::vec2 screenPoint, float screenHeight) const;

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;

  private:
    friend class Canvas;

    /// The open list: drawn by the canvas after every widget.
    void AppendListDraws(UiDrawList& list, float screenHeight) const;
    float ItemPixels() const;
    UiTextDraw TextAt(const UiRect& rect, const std::string& text) const;

    bool open_ = false;
};

}  // namespace platform
