/*
 * Describes the country flag picker as JSON: the chosen flag, the search and the entries now
 * visible. Entries are first gathered as borrowed pointers, then sorted by place and written out,
 * so the decider's own list keeps its order.
 */
#include "app/state_dump_flags.h"

#include <algorithm>

#include "online/culture_text.h"
#include "online/flag_decider.h"

using nlohmann::json;

json DumpFlags() {
    const FlagDecider* d = FlagDecider::Instance;
    // Becomes a JSON null, so the caller's key is there even without a decider.
    if (!d) return nullptr;
    std::vector<const FlagInfo*> shown;
    for (const auto& info : d->CountryObjs)
        if (info->entry && info->entry->ActiveSelf()) shown.push_back(info.get());
    // top first, as the player reads them
    std::stable_sort(shown.begin(), shown.end(), [](const FlagInfo* a, const FlagInfo* b) {
        // A larger y lies higher up. Entries at the same height keep their order from CountryObjs,
        // because the sort is stable.
        return a->entry->anchoredPosition.y > b->entry->anchoredPosition.y;
    });
    json entries = json::array();
    for (const FlagInfo* info : shown)
        entries.push_back({{"FlagNumber", info->FlagNumber},
                           {"CountryName", info->CountryName},
                           {"y", info->entry->anchoredPosition.y}});
    return {{"FlagNumber", d->FlagNumber},
            {"CountryCode", FlagDecider::CountryCode},
            {"sprite", d->ImageOf(d->FlagNumber).sprite},
            {"search", EncodeUtf8(d->InputValueCharList)},
            {"matches", d->DynamicCountryNames.size()},
            {"contentHeight", d->FlagContainer ? d->FlagContainer->sizeDelta.y : 0.0f},
            {"panelShown", d->FlagPanel && d->FlagPanel->Shown()},
            {"detecting", d->Detecting()},
            {"shownEntries", entries}};
}
