#pragma once

#include <array>
#include <string>

/// The interface languages in the order of the language list, by the names the game stores
/// ("Language") and compares.
inline constexpr std::array<const char*, 6> kLanguageNames = {"English",    "Turkish", "Spanish",
                                                              "Portuguese", "Korean",  "Japanese"};

/// The interface language for a desktop locale ("tr_TR.UTF-8" gives "Turkish"); any language
/// the game does not speak, or no locale at all, gives "English".
std::string LanguageForLocale(const std::string& locale);
