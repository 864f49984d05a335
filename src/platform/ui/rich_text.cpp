/*
 * Strips the markup from a label's text and picks the one colour and weight to draw it in. The
 * parser walks the text once: recognised tags change the bold depth or the stack of open colours,
 * and everything else is added to the output and counted under the state in force. Finish then
 * turns those counts into the result.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "platform/log/log.h"

namespace platform {
namespace {

// One colour's share of the visible characters, in order of first appearance so that ties go
// to the colour met first.
struct ColorCount {
    std::optional<glm::vec4> color;  // empty: the label's own colour
    std::size_t count = 0;
};

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<glm::vec4> ParseHexColor(std::string_view value) {
    // The size check stops a lone quote from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.empty() || value.front() != '#') return std::nullopt;
    value.remove_prefix(1);
    if (value.size() != 6 && value.size() != 8) return std::nullopt;
    // Alpha starts at 1, so six digits give an opaque colour: "#FF8000" becomes 1, 128/255 (about
    // 0.5), 0, 1.
    glm::vec4 color{1};
    for (std::size_t channel = 0; channel * 2 < value.size(); ++channel) {
        const int high = HexDigit(value[channel * 2]);
        const int low = HexDigit(value[channel * 2 + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        color[static_cast<int>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return color;
}

class RichTextParser {
  public:
    explicit RichTextParser(std::string_view text) : text_(text) {}

    RichText Run() {
        std::size_t i = 0;
        while (i < text_.size()) {
            if (text_[i] == '<') {
                const std::size_t close = text_.find('>', i + 1);
                // When no tag is recognised, only the '<' is taken as text and scanning goes on
                // right after it. In "1 < 2 <b>x</b>" the first '<' pairs with the '>' of "<b>"
                // and is refused, yet "<b>" is still found later.
                if (close != std::string_view::npos &&
                    ApplyTag(text_.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            AddVisible(text_[i]);
            ++i;
        }
        return Finish();
    }

  private:
    // Returns false for text in angle brackets that is not one of our tags.
    bool ApplyTag(std::string_view tag) {
        if (EqualsNoCase(tag, "b")) {
            ++bold_;
            return true;
        }
        if (EqualsNoCase(tag, "/b")) {
            // Held at zero so that a stray closing tag does not cancel a later "<b>".
            bold_ = std::max(0, bold_ - 1);
            return true;
        }
        if (EqualsNoCase(tag, "i") || EqualsNoCase(tag, "/i")) return true;
        if (StartsWithNoCase(tag, "size=") || EqualsNoCase(tag, "/size")) return true;
        if (EqualsNoCase(tag, "/color")) {
            if (!colors_.empty()) colors_.pop_back();
            return true;
        }
        if (StartsWithNoCase(tag, "color=")) {
            std::optional<glm::vec4> color = ParseHexColor(tag.substr(6));
            if (!color) {
                Log::Warning("Label text has an unreadable colour tag <" + std::string(tag) +
                             ">; that run is drawn in the label's colour");
            }
            // An unreadable colour is pushed as empty, so its closing tag removes this entry and
            // not the colour run around it.
            colors_.push_back(color);
            return true;
        }
        return false;
    }

    void AddVisible(char c) {
        out_.plain.push_back(c);
        // Continuation bytes belong to the character already counted.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) return;
        // Counts characters, not bytes: a two-byte letter adds one here.
        ++visible_;
        if (bold_ > 0) ++boldVisible_;
        Count(colors_.empty() ? std::nullopt : colors_.back());
    }

    void Count(const std::optional<glm::vec4>& color) {
        for (ColorCount& entry : counts_) {
            // Exact comparison is enough, because equal digits parse to equal floats. Separate
            // runs of one colour therefore share an entry.
            if (entry.color == color) {
                ++entry.count;
                return;
            }
        }
        counts_.push_back({color, 1});
    }

    RichText Finish() {
        const ColorCount* best = nullptr;
        for (const ColorCount& entry : counts_) {
            // Strictly greater, so a tie keeps the earlier entry.
            if (!best || entry.count > best->count) best = &entry;
        }
        if (best) out_.dominantColor = best->color;
        // Exactly half is not enough: 2 bold of 4 stays regular, 3 of 4 is bold. Empty text gives
        // false.
        out_.mostlyBold = boldVisible_ * 2 > visible_;
        // Moves the result out, so a parser is good for one Run.
        return std::move(out_);
    }

    // Not owned; the caller's text must outlive the parser.
    std::string_view text_;
    RichText out_;
    std::vector<std::optional<glm::vec4>> colors_;  // open colour runs, innermost last
    std::vector<ColorCount> counts_;
    int bold_ = 0;
    std::size_t visible_ = 0;
    std::size_t boldVisible_ = 0;
};

}  // namespace

RichText ParseRichText(std::string_view text) {
    // Plain text, the common case, needs no parsing.
    if (text.find('<') == std::string_view::npos) return RichText{std::string(text), {}, false};
    return RichTextParser(text).Run();
}

}  // namespace platform
