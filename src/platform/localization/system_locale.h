#pragma once

#include <string>

namespace platform {

/// The desktop's language for messages, as a POSIX locale name ("tr_TR.UTF-8"): LC_ALL, else
/// LC_MESSAGES, else LANG, the first that is set and not empty; empty when none is.
std::string SystemLocale();

/// The language code of a locale name in lower case: "tr_TR.UTF-8" and "tr" give "tr",
/// "pt-BR" gives "pt". "C", "POSIX" and names that start with no letters give "".
std::string LanguageCodeOf(const std::string& locale);

/// The region of a locale name as an upper-case ISO 3166 code: "de_DE.UTF-8" gives "DE",
/// "pt-BR" gives "BR". Names without a two-letter region ("en", "C", "es_419") give "".
std::string RegionCodeOf(const std::string& locale);

}  // namespace platform
