// The desktop's language: which variable speaks, and the language code of a locale name.

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/localization/system_locale.h"

namespace platform {
namespace {

// Adds the variables from the weakest to the strongest and checks that each new one wins over
// those already set. They belong to the whole process, so the test sets or removes all three
// itself.
TEST(SystemLocale, LcAllThenLcMessagesThenLang) {
    setenv("LANG", "tr_TR.UTF-8", 1);
    // An empty value counts as not set, so LANG still decides.
    setenv("LC_MESSAGES", "", 1);
    unsetenv("LC_ALL");
    EXPECT_EQ(SystemLocale(), "tr_TR.UTF-8");
    setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    EXPECT_EQ(SystemLocale(), "ko_KR.UTF-8");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(SystemLocale(), "ja_JP.UTF-8");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(SystemLocale(), "");
}

// The code is the part before the first separator, in lower case. C and POSIX name no language and
// give an empty code.
TEST(SystemLocale, LanguageCodeOfALocaleName) {
    const std::pair<const char*, const char*> cases[] = {
        {"tr_TR.UTF-8", "tr"},
        {"ko_KR", "ko"},
        {"pt-BR", "pt"},
        {"DE_de", "de"},
        {"es", "es"},
        {"ja_JP@euro", "ja"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"_x", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(LanguageCodeOf(locale), code) << locale;
}

// The region is the two letters after the separator, in upper case. Digits, as in es_419, three
// letters, or a missing language give an empty code.
TEST(SystemLocale, RegionCodeOfALocaleName) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "DE"},
        {"pt-BR", "BR"},
        {"en_gb", "GB"},
        {"sr_RS@latin", "RS"},
        {"es_419", ""},
        {"en", ""},
        {"C", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"_DE", ""},
        {"de_DEU", ""},
        {"tr_TR", "TR"},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(RegionCodeOf(locale), code) << locale;
}

}  // namespace
}  // namespace platform
