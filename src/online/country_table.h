#pragma once

#include <string>
#include <vector>

/// One country of the flag table: its ISO 3166 code (two upper-case letters) and its English
/// name. Its index in the table is its flag index.
struct Country {
    std::string code;
    std::string name;
};

inline constexpr int kCountryCount = 183;

/// Reads the flag table (data/countries.txt): one "CODE<tab>Name" line per country in index
/// order, lines starting with '#' left out. The indices are stored and uploaded, so a file
/// that is missing or damaged anywhere is refused whole (logged): the game then knows no
/// country and shows the default flag.
std::vector<Country> LoadCountries(const std::string& path);
