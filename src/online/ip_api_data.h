#pragma once

#include <optional>
#include <string>

/// The geolocation service's answer: only its country code is read.
struct IpApiData {
    std::string country_code;

    /// The answer of a JSON object (other keys ignored); a country code that is missing or is
    /// not two upper-case letters is left empty. Nothing for a body that is not a JSON object.
    static std::optional<IpApiData> CreateFromJSON(const std::string& body);
};
