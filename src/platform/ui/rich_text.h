#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace platform {

/// Label text with its markup taken out. The renderer draws a label as one line in one colour
/// and one weight, so a text with several colour runs is drawn in the colour that covers the
/// most visible characters (text outside any run counts as the label's own colour), and in
/// bold when more than half of its visible characters are inside `<b>`.
struct RichText {
    std::string plain;
    /// The colour covering the most characters when that is a `<color>` run; empty when the
    /// label's own colour wins.
    std::optional<glm::vec4> dominantColor;
    bool mostlyBold = false;
};

/// Understands `<color=#RRGGBB>` and `<color=#RRGGBBAA>` (quotes allowed) with `</color>`,
/// `<b>`/`</b>`, `<i>`/`</i>` and `<size=N>`/`</size>` (italics and sizes are not drawn; their
/// tags are only removed). Tags are matched case-insensitively and may nest; a run left open
/// lasts to the end. Anything else in angle brackets is ordinary text. A colour that cannot be
/// read is logged and its run takes the label's own colour.
RichText ParseRichText(std::string_view text);

}  // namespace platform
