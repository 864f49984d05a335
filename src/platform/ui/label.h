#pragma once

#include <string>

#include "platform/render/render_frame.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widget.h"

namespace platform {

/// A line of text in `color`, fitted into the widget's rectangle by the renderer (it shrinks
/// text that is too wide, or with `wrap` first breaks it into lines at spaces). `text` may hold rich-text tags (see ParseRichText): they are removed
/// for drawing, and the line is drawn in one colour and weight, those of most of its visible
/// characters. A `<color>` run takes its red, green and blue from the tag; its opacity is the
/// tag's times the label colour's, so fading `color` fades every run.
class Label : public Widget {
  public:
    Label() = default;

    std::string text;
    /// Reference pixels; the drawn size follows the canvas scale and the widget scales.
    float fontSize = 40;
    TextAlign align = TextAlign::Center;
    FontFace face = FontFace::Latin;
    bool bold = true;
    /// Drawn around the glyphs when its alpha is above zero.
    glm::vec4 outlineColor{0, 0, 0, 0};
    bool wrap = false;

    const char* Kind() const override { return "Label"; }

    /// `text` without its tags: what the player reads.
    const std::string& PlainText() const { return Parsed().plain; }

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;

  private:
    const RichText& Parsed() const;

    // Text changes rarely compared with how often it is drawn, so the parse is kept until
    // `text` differs from what was parsed.
    mutable std::string parsedFrom_;
    mutable RichText parsed_;
};

}  // namespace platform
