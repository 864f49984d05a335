/*
 * Parses a JSON reply and keeps its country code only if it is well formed.
 */
#include "online/ip_api_data.h"

#include <nlohmann/json.hpp>

namespace {

bool IsCountryCode(const std::string& code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

}  // namespace

std::optional<IpApiData> IpApiData::CreateFromJSON(const std::string& body) {
    // With exceptions switched off, bad JSON comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    IpApiData data;
    const auto it = j.find("country_code");
    // The type is tested first because get<std::string> throws on a value that is not a string.
    if (it != j.end() && it->is_string() && IsCountryCode(it->get<std::string>()))
        data.country_code = it->get<std::string>();
    return data;
}
