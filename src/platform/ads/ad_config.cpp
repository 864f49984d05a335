/*
 * Turns the text of ads.json into an AdConfig, one entry at a time, so that a bad entry costs only
 * itself. LoadAdConfig reads the file and hands its text to ParseAdConfig, which gives up only
 * when the text is not a JSON object. Keys and ad unit ids pass through Secret, which leaves a bad
 * one empty; numbers pass through Setting, which keeps the default already in the target. The
 * source name goes along everywhere, so that each log line can say which file it means.
 */
#include "platform/ads/ad_config.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform::ads {
namespace {

using nlohmann::json;

// A stream drops trailing zeros, so a limit reads "600" in the log, where std::to_string would
// give "600.000000".
std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A secret of the configuration: the entry when it has the right form, else empty, with a log
// line that names the entry and what it should be, never what it holds.
std::string Secret(const json& parent, const char* key, const std::string& where,
                   bool (*valid)(std::string_view), const char* form,
                   const std::string& consequence, const std::string& source) {
    // A parent that is not an object, such as the null that stands for an absent platform section,
    // counts as having no entries, so the key is reported as missing.
    const auto it = parent.is_object() ? parent.find(key) : parent.end();
    if (it != parent.end() && it->is_string() && valid(it->get<std::string>()))
        return it->get<std::string>();
    // A missing android.banner logs "android.banner is missing; no banner ads in the android
    // build". Text of the wrong form and a value that is no text at all both get the "not ..."
    // wording.
    Log::Error(source + ": " + where + " is " +
               (it == parent.end() ? "missing" : "not " + std::string(form)) + "; " + consequence);
    return {};
}

AdUnitIds UnitIds(const json& root, const char* platform, const std::string& source) {
    const auto it = root.find(platform);
    // Without the section, units is a null value, so each of the three ids is reported and left
    // empty.
    const json& units = it != root.end() ? *it : json();
    auto id = [&](const char* format) {
        const std::string where = std::string(platform) + "." + format;
        return Secret(units, format, where, IsAdUnitId, "an ad unit id (16 lowercase hex digits)",
                      std::string("no ") + format + " ads in the " + platform + " build", source);
    };
    return {id("banner"), id("interstitial"), id("rewarded")};
}

// A number of the settings within [low, high], or the default with a log line.
void Setting(const json& parent, const char* key, const std::string& where, double low, double high,
             double& value, const std::string& source) {
    // value comes in holding the default and is written only when the entry passes. An absent
    // entry is normal and keeps the default without a log line.
    const auto it = parent.is_object() ? parent.find(key) : parent.end();
    if (it == parent.end()) return;
    // is_number has to come first, because get<double> throws on a text. Both limits are allowed:
    // a fill_rate of 1 passes, while 1.5 is logged and leaves 1.0 in place.
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= low &&
        it->get<double>() <= high) {
        value = it->get<double>();
        return;
    }
    Log::Warning(source + ": " + where + " must be a number from " + Number(low) + " to " +
                 Number(high) + "; using " + Number(value));
}

TestAdSettings TestSettings(const json& root, const std::string& source) {
    TestAdSettings s;
    const auto it = root.find("test_ads");
    // The whole section is optional: without it the defaults of TestAdSettings apply and nothing
    // is logged.
    if (it == root.end() || !it->is_object()) return s;
    const json& t = *it;
    Setting(t, "load_seconds", "test_ads.load_seconds", 0, 600, s.loadSeconds, source);
    Setting(t, "fill_rate", "test_ads.fill_rate", 0, 1, s.fillRate, source);
    Setting(t, "interstitial_closable_after_seconds",
            "test_ads.interstitial_closable_after_seconds", 0, 600, s.interstitialClosableAfter,
            source);
    Setting(t, "rewarded_seconds", "test_ads.rewarded_seconds", 0, 600, s.rewardedSeconds, source);
    // The lower limit is 1 here, not 0, so a configured banner that gets no ad waits at least a
    // second before it asks again.
    Setting(t, "banner_retry_seconds", "test_ads.banner_retry_seconds", 1, 3600,
            s.bannerRetrySeconds, source);
    if (const auto name = t.find("network_name"); name != t.end()) {
        if (name->is_string() && !name->get<std::string>().empty())
            s.networkName = name->get<std::string>();
        else
            Log::Warning(source + ": test_ads.network_name must be a text; using \"" +
                         s.networkName + "\"");
    }
    // If revenue_usd is not an object, Setting finds no entries in it and the three defaults stay.
    if (const auto revenue = t.find("revenue_usd"); revenue != t.end()) {
        Setting(*revenue, "banner", "test_ads.revenue_usd.banner", 0, 100, s.bannerRevenue, source);
        Setting(*revenue, "interstitial", "test_ads.revenue_usd.interstitial", 0, 100,
                s.interstitialRevenue, source);
        Setting(*revenue, "rewarded", "test_ads.revenue_usd.rewarded", 0, 100, s.rewardedRevenue,
                source);
    }
    return s;
}

}  // namespace

bool IsAdUnitId(std::string_view text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The range tests are written out so that the result does not depend on the locale, as
// std::isalnum would.
bool IsSdkKey(std::string_view text) {
    if (text.size() != 86) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

AdConfig ParseAdConfig(const std::string& text, const std::string& source) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // the parser's message quotes what it read, which may be the key: only the place
        Log::Error(source + " is damaged near byte " + std::to_string(e.byte) +
                   "; the game runs without ads");
        return {};
    }
    // An array or a bare number is valid JSON too and gets past the parser, but has no named
    // entries to read.
    if (!root.is_object()) {
        Log::Error(source + " is not a JSON object; the game runs without ads");
        return {};
    }
    AdConfig config;
    config.sdkKey =
        Secret(root, "sdk_key", "sdk_key", IsSdkKey, "an SDK key (86 letters, digits, '_' or '-')",
               "the ad SDK does not start", source);
    // Missing, empty and non-text names are treated alike: platformName stays empty and loading
    // goes on.
    if (const auto name = root.find("ad_platform");
        name != root.end() && name->is_string() && !name->get<std::string>().empty())
        config.platformName = name->get<std::string>();
    else
        Log::Warning(source +
                     ": ad_platform (the mediation platform's name) is missing; "
                     "impressions are reported without it");
    config.android = UnitIds(root, "android", source);
    config.ios = UnitIds(root, "ios", source);
    config.test = TestSettings(root, source);
    return config;
}

AdConfig LoadAdConfig(const std::string& dataDir) {
    // The path also serves as the source name in the log lines of ParseAdConfig.
    const std::string path = dataDir + "/ads.json";
    std::ifstream in(path);
    if (!in) {
        Log::Error("Cannot read " + path + "; the game runs without ads");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseAdConfig(text.str(), path);
}

}  // namespace platform::ads
