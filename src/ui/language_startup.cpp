#include "ui/language_startup.h"

#include <algorithm>

#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "ui/languages.h"

void LanguageStartup::Awake() {
    platform::Localization::LoadTables(tablesPath);
    platform::PreferenceStore& prefs = scene().Prefs();
    std::string language;
    if (prefs.HasKey("Language")) {
        // the player's choice as it was stored, whatever it says
        language = prefs.GetString("Language", "English");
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
