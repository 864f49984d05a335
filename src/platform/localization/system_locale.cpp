/*
 * Takes the locale name from the environment and cuts its language and region codes out with plain
 * character scans, with an empty string for no answer.
 */
#include "platform/localization/system_locale.h"

#include <cctype>
#include <cstdlib>

namespace platform {

std::string SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

std::string LanguageCodeOf(const std::string& locale) {
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
    std::string code;
    for (const char c : locale) {
        // The cast matters: isalpha is undefined for the negative values a plain char can hold.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string RegionCodeOf(const std::string& locale) {
    if (LanguageCodeOf(locale).empty()) return "";
    const size_t separator = locale.find_first_of("_-");
    if (separator == std::string::npos) return "";
    std::string region;
    for (size_t i = separator + 1; i < locale.size(); ++i) {
        const auto c = static_cast<unsigned char>(locale[i]);
        // In "en.UTF-8" the separator found is the hyphen of the encoding; the 8 after it stops
        // the scan at once, so no region is given.
        if (!std::isalpha(c)) break;
        region += char(std::toupper(c));
    }
    return region.size() == 2 ? region : "";
}

}  // namespace platform
