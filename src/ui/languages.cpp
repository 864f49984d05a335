/*
 * Turns a locale into a language name by looking up its language code in a short table.
 */
#include "ui/languages.h"

#include "platform/localization/system_locale.h"

std::string LanguageForLocale(const std::string& locale) {
    // The names must match those in kLanguageNames letter for letter.
    static const std::pair<const char*, const char*> kByCode[] = {
        {"en", "English"},    {"tr", "Turkish"}, {"es", "Spanish"},
        {"pt", "Portuguese"}, {"ko", "Korean"},  {"ja", "Japanese"}};
    const std::string code = platform::LanguageCodeOf(locale);
    for (const auto& [c, name] : kByCode)
        if (code == c) return name;
    return "English";
}
