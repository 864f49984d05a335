/*
 * Registers a font asset name for each script and weight, then gives Latin names to labels that
 * have none; registration comes first, because it fills the list the label walk reads.
 */
#include "scene/game_fonts.h"

#include "platform/ui/font_registry.h"
#include "platform/ui/label.h"

using platform::FontFace;
using platform::FontRegistry;

namespace {

constexpr int kRegular = 0;
constexpr int kBold = 1;

void AddList(std::vector<std::string>& list, const std::string& stem, FontFace face) {
    // The digit in a name equals its index in the list: "NotoSans" gives "NotoSans-Regular0" and
    // "NotoSans-Bold1".
    list = {stem + "-Regular" + std::to_string(kRegular), stem + "-Bold" + std::to_string(kBold)};
    FontRegistry::Register(list[kRegular], {face, false});
    FontRegistry::Register(list[kBold], {face, true});
}

}  // namespace

void RegisterGameFonts(UIController& ui) {
    AddList(ui.MontAssets, "NotoSans", FontFace::Latin);
    AddList(ui.JPAssets, "NotoSansCJKjp", FontFace::Japanese);
    AddList(ui.KRAssets, "NotoSansCJKkr", FontFace::Korean);
    FontRegistry::Register(kFixedLatinFont, {FontFace::Latin, true});
    FontRegistry::Register(kFixedJapaneseFont, {FontFace::Japanese, true});
    FontRegistry::Register(kFixedKoreanFont, {FontFace::Korean, true});
}

void GiveLabelsTheirFonts(platform::Widget& root, const UIController& ui) {
    // A label that already names a font keeps it, but its children are still visited.
    if (auto* label = dynamic_cast<platform::Label*>(&root); label && label->font.empty()) {
        const size_t variant = label->bold ? kBold : kRegular;
        if (variant < ui.MontAssets.size()) label->font = ui.MontAssets[variant];
    }
    for (const auto& child : root.Children()) GiveLabelsTheirFonts(*child, ui);
}
