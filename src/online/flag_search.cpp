// The flag list's search and layout.

#include <algorithm>
#include <map>

#include "online/flag_decider.h"
#include "platform/log/log.h"

namespace {

std::map<char32_t, int> CountCharacters(const std::u32string& text) {
    std::map<char32_t, int> counts;
    for (const char32_t c : text) ++counts[c];
    return counts;
}

}  // namespace

void FlagDecider::OpeningFunction() {
    if (FlagsInputField) FlagsInputField->text.clear();
    InputValueCharList.clear();  // what the field's change notice would have done
    // With the typed characters and the matches both empty, the layout takes its branch for a list
    // without a search.
    DynamicCountryNames.clear();
    MakeOrderForSelectedFlagObjects();
}

void FlagDecider::OnInputValueChanged(const std::string& text) {
    // Both members must be set before the layout runs, which needs InputValueCharList to tell an
    // empty field from a search without matches.
    InputValueCharList = DecodeUtf8(text);
    DynamicCountryNames = BulEslesenKelimeler(CountryNamesList, text, culture());
    MakeOrderForSelectedFlagObjects();
}

std::vector<std::string> FlagDecider::BulEslesenKelimeler(const std::vector<std::string>& words,
                                                          const std::string& text,
                                                          Culture culture) {
    // Letters are compared by count and not by position: "ana" wants a twice and n once, so Canada
    // with three a and one n matches, while Mali fails "all" for its single l.
    const std::map<char32_t, int> wanted = CountCharacters(ToLower(text, culture));
    std::vector<std::string> matches;
    for (const std::string& word : words) {
        const std::map<char32_t, int> held = CountCharacters(ToLower(word, culture));
        const bool holdsAll = std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
            const auto it = held.find(w.first);
            return it != held.end() && it->second >= w.second;
        });
        if (holdsAll) matches.push_back(word);
    }
    return matches;
}

// Turns the matched names back into flag indices. BuildList adds one name per flag in order, so a
// position in CountryNamesList equals the entry's FlagNumber, and the result is ascending.
std::vector<std::int32_t> FlagDecider::FlagSelection() const {
    std::vector<std::int32_t> indices;
    for (size_t i = 0; i < CountryNamesList.size(); ++i) {
        if (std::find(DynamicCountryNames.begin(), DynamicCountryNames.end(),
                      CountryNamesList[i]) == DynamicCountryNames.end())
            continue;
        platform::Log::Info("eşleşen country flag numarası: " + std::to_string(i));
        indices.push_back(std::int32_t(i));
    }
    return indices;
}

// The matches are packed from the top: the content is 100 higher than they need, and they
// start half their height above its centre.
void FlagDecider::MakeOrderForSelectedFlagObjects() {
    if (FlagContainer) FlagContainer->anchoredPosition = {0, 0};
    if (auto* scroll =
            FlagContainer ? dynamic_cast<platform::ScrollView*>(FlagContainer->Parent()) : nullptr)
        scroll->SetScrollOffset(0);
    const int n = int(DynamicCountryNames.size());
    if (n > 0) {
        const std::vector<std::int32_t> selected = FlagSelection();
        // Three matches give a height of 400 and places at 150, 50 and -50.
        SetContainerHeight(float(n * int(kEntryStep) + int(kEntryStep)));
        float y = float(n * int(kEntryStep) / 2);
        for (const auto& info : CountryObjs) {
            // The binary search relies on FlagSelection returning its indices in ascending order.
            const bool shown =
                std::binary_search(selected.begin(), selected.end(), info->FlagNumber);
            Place(*info, y, shown);
            // Hidden entries take no step, so no gap is left between the shown ones.
            if (shown) y -= kEntryStep;
        }
        return;
    }
    SetContainerHeight(kFullHeight);
    // Having no matches has two causes: an empty field shows the whole list at the places
    // BuildList gave it, while text that fits no name hides every entry.
    const bool searching = !InputValueCharList.empty();
    float y = kFirstY;
    for (const auto& info : CountryObjs) {
        Place(*info, y, !searching);
        y -= kEntryStep;
    }
}

void FlagDecider::Place(FlagInfo& info, float y, bool shown) {
    if (!info.entry) return;
    if (shown) info.entry->anchoredPosition = {0, y};
    info.entry->SetActive(shown);
}

void FlagDecider::SetContainerHeight(float height) {
    if (!FlagContainer) return;
    FlagContainer->sizeDelta = {0, height};
    // The scroll view holds a content height of its own, which must follow the widget's size.
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(FlagContainer->Parent()))
        scroll->contentHeight = height;
}
