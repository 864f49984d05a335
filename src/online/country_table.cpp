/*
 * Loads the tab-separated country file into a vector whose order gives the flag indices.
 * LoadCountries checks each line as it reads and the count at the end, and a failed check leaves
 * through Refuse, so the caller gets the full list or an empty one.
 */
#include "online/country_table.h"

#include <fstream>

#include "platform/log/log.h"

namespace {

bool IsCode(const std::string& code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

std::vector<Country> Refuse(const std::string& path, const std::string& why) {
    platform::Log::Error("Country table " + path + " refused: " + why);
    return {};
}

}  // namespace

std::vector<Country> LoadCountries(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Refuse(path, "cannot be read");
    std::vector<Country> countries;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        // Skipped lines count too, so the logged number is the line's place in the file.
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // Without a tab the whole line becomes the code and the name stays empty, which the check
        // below refuses.
        Country c{line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)};
        if (!IsCode(c.code) || c.name.empty())
            return Refuse(path, "line " + std::to_string(lineNumber) + " is not CODE<tab>Name");
        countries.push_back(std::move(c));
    }
    if (countries.size() != size_t(kCountryCount))
        return Refuse(path, std::to_string(countries.size()) + " countries instead of " +
                                std::to_string(kCountryCount));
    return countries;
}
