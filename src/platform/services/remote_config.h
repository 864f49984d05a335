#pragma once

#include <map>
#include <string>
#include <variant>

namespace platform {

/// The remote configuration the game reads: flat keys with bool, number or text values. Every
/// key has a default that answers until a fetched value replaces it, so a read never fails
/// and an offline game plays on its defaults.
class RemoteConfig {
  public:
    using Value = std::variant<bool, double, std::string>;

    static void SetDefaults(const std::map<std::string, Value>& defaults);
    /// Values fetched from the service replace the defaults of the same keys.
    static void Apply(const std::map<std::string, Value>& fetched);
    /// Back to the defaults alone (a new scene starts from them).
    static void Reset();

    static bool GetBool(const std::string& key);
    static double GetDouble(const std::string& key);
    static std::string GetString(const std::string& key);
};

}  // namespace platform
