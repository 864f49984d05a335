/*
 * Settles on one language name and makes it current, taking the stored name before the locale. An
 * empty or damaged stored name counts as no choice.
 */
#include "ui/language_startup.h"

#include <algorithm>

#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/ui/utf8_text.h"
#include "ui/languages.h"

void LanguageStartup::Awake() {
    // The tables must be in place before the language is set below, because that makes subscribed
    // labels translate at once.
    platform::Localization::LoadTables(tablesPath);
    platform::PreferenceStore& prefs = scene().Prefs();
    std::string language;
    std::string stored = prefs.HasKey("Language") ? prefs.GetString("Language", "") : "";
    std::string checked;
    if (platform::AppendValidUtf8(stored, checked) != 0) {
        platform::Log::Error("Stored Language is damaged (not UTF-8); using the desktop's");
        stored.clear();
    }
    if (!stored.empty()) {
        // the player's choice as it was stored, whatever it says
        language = stored;
        // An unknown name is only warned about; it is still set, and the stored value stays
        // untouched.
        if (std::find(kLanguageNames.begin(), kLanguageNames.end(), language) ==
            kLanguageNames.end())
            platform::Log::Warning("Stored Language \"" + language +
                                   "\" is none of the game's; its texts fall back to English");
    } else {
        language = LanguageForLocale(systemLocale);
    }
    platform::Log::Info("Language: " + language);
    platform::Localization::SetCurrentLanguage(language);
}
