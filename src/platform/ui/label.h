#pragma once

#include <string>

#include "platform/render/render_frame.h"
#include "platform/ui/font_registry.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widget.h"

namespace platform {

/// A line of text in `color`, fitted into the widget's rectangle by the renderer (it shrinks
/// text that is too wide, or with `wrap` first breaks it into lines at spaces and between
/// Japanese and Chinese characters). With `richText` set, `text` may hold rich-text tags (see
/// ParseRichText): they are removed for drawing, and the line is drawn in one colour and weight,
/// those of most of its visible characters. A `<color>` run takes its red, green and blue from
/// the tag; its opacity is the tag's times the label colour's, so fading `color` fades every run.
/// Without it (the default) the text is drawn exactly as written, tags and all: texts from
/// players, such as nicknames, never restyle the interface.
class Label : public Widget {
  public:
    Label() = default;

    std::string text;
    /// Reference pixels; the drawn size follows the canvas scale and the widget scales.
    float fontSize = 40;
    TextAlign align = TextAlign::Center;
    FontFace face = FontFace::Latin;
    bool bold = true;
    /// A font asset of the FontRegistry by name; when it names one, its face and weight are
    /// drawn instead of `face` and `bold`. Empty (or unknown, warned once) uses those two.
    std::string font;
    /// The key of the label's text in the translation tables; empty for texts the game builds
    /// itself. Whoever relabels on a language change reads it (the label does not).
    std::string localizationKey;
    /// Drawn around the glyphs when its alpha is above zero.
    glm::vec4 outlineColor{0, 0, 0, 0};
    bool wrap = false;
    /// Reads markup in `text`; off, every character is shown as it is.
    bool richText = false;

    const char* Kind() const override { return "Label"; }

    /// What the player reads: `text`, less its tags when rich text is on.
    const std::string& PlainText() const { return Parsed().plain; }
    /// What the label gives the renderer after the last layout: its text, rectangle (screen
    /// pixels, bottom-left origin), pixel size, face and weight. Measuring this shows what the
    /// player sees.
    UiTextDraw TextDraw() const;
    /// The face and weight the label draws with (its font asset's, else its own).
    FontAsset DrawnFont() const;

  protected:
    void AppendOwnDraws(UiDrawList& list) const override;

  private:
    const RichText& Parsed() const;

    // Text changes rarely compared with how often it is drawn, so the parse is kept until
    // `text` differs from what was parsed.
    mutable std::string parsedFrom_;
    mutable RichText parsed_;
    mutable bool parsedRich_ = false;
};

/// A label that shows `text` and takes no presses, as the engine layer's own overlays use.
Label& AddTextLabel(Widget& parent, const std::string& name, const std::string& text, float size,
                    glm::vec4 color);

}  // namespace platform
