/*
 * Keeps the translation tables, the current language and the language-change subscribers in one
 * process-wide state that every method reaches through S(). A load empties the tables before it
 * reads the JSON, so nothing of an earlier table survives a failed load. Lookups go through Find,
 * which treats an empty text as missing; Translate builds the fallback and the one-time warning on
 * top of it. Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "platform/localization/localization.h"

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform {
namespace {

// Also the starting language of a fresh State. ReportMissingOnce spells the name out in its
// message, so the two have to change together.
constexpr const char* kFallbackLanguage = "English";

struct State {
    std::vector<std::string> languages;
    std::map<std::string, std::map<std::string, std::string>> texts;  // key -> language -> text
    std::string current = kFallbackLanguage;
    // In order of subscription, which is also the order of notification.
    std::vector<std::pair<Localization::SubscriptionId, Localization::Handler>> subscribers;
    Localization::SubscriptionId nextId = 1;
    // The (key, language) pairs already warned about; parsing a new table empties it, so a text
    // still missing there is logged again.
    std::set<std::pair<std::string, std::string>> reportedMissing;
};

State& S() {
    static State state;
    return state;
}

// Looks up without inserting, so a miss adds no key to the tables. The pointer leads into the map
// and is good only until the tables are loaded again or reset.
const std::string* Find(const std::string& key, const std::string& language) {
    const auto entry = S().texts.find(key);
    if (entry == S().texts.end()) return nullptr;
    const auto text = entry->second.find(language);
    if (text == entry->second.end() || text->second.empty()) return nullptr;
    return &text->second;
}

// The insert doubles as the test: it reports false for a pair that is already in the set, so a
// label translated every frame logs one line.
void ReportMissingOnce(const std::string& key, const std::string& language, bool anyText) {
    if (!S().reportedMissing.insert({key, language}).second) return;
    Log::Warning("Localization: no text for \"" + key + "\" in " + language +
                 (anyText ? "; showing the English text" : "; showing the key"));
}

}  // namespace

// False means that something was wrong, not that nothing was loaded. With {"texts": {"a":
// {"English": "Hi", "Turkish": 5}}} the English text is stored, the Turkish one is logged and
// skipped, and the result is false.
bool Localization::LoadTablesFromText(const std::string& text, const std::string& source) {
    State& s = S();
    s.languages.clear();
    s.texts.clear();
    s.reportedMissing.clear();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Localization: damaged table " + source + ": " + e.what());
        return false;
    }
    if (!j.is_object() || !j.contains("texts") || !j["texts"].is_object()) {
        Log::Error("Localization: " + source + " has no \"texts\" object");
        return false;
    }
    // The list is optional, and names in it that are not strings are passed over without a log
    // line or an effect on the result.
    if (j.contains("languages") && j["languages"].is_array())
        for (const auto& name : j["languages"])
            if (name.is_string()) s.languages.push_back(name.get<std::string>());
    bool clean = true;
    for (const auto& [key, byLanguage] : j["texts"].items()) {
        if (!byLanguage.is_object()) {
            Log::Error("Localization: " + source + ": \"" + key + "\" is not an object; skipped");
            clean = false;
            continue;
        }
        for (const auto& [language, value] : byLanguage.items()) {
            if (value.is_string()) {
                // The key is created by its first valid text, so a key whose entries are all
                // skipped does not appear in Keys().
                s.texts[key][language] = value.get<std::string>();
            } else {
                Log::Error("Localization: " + source + ": \"" + key + "\" in " + language +
                           " is not a text; skipped");
                clean = false;
            }
        }
    }
    return clean;
}

bool Localization::LoadTables(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        S().languages.clear();
        S().texts.clear();
        Log::Error("Localization: cannot read " + path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadTablesFromText(text.str(), path);
}

void Localization::Reset() {
    // ids stay unique for the whole process, so that a late Unsubscribe from an old scene
    // can never remove a new scene's subscriber
    const SubscriptionId next = S().nextId;
    S() = State{};
    S().nextId = next;
}

const std::string& Localization::CurrentLanguage() {
    return S().current;
}

void Localization::SetCurrentLanguage(const std::string& language) {
    // Set before anyone is told, so a handler that calls Translate already gets the new language.
    S().current = language;
    // A handler may subscribe or unsubscribe: notify a copy, skipping those removed meanwhile.
    const auto subscribers = S().subscribers;
    for (const auto& [id, handler] : subscribers) {
        bool still = false;
        // The live list decides who is still subscribed; a handler added during the round is not
        // in the copy and first hears of the next change.
        for (const auto& entry : S().subscribers) still = still || entry.first == id;
        if (still && handler) handler(language);
    }
}

std::string Localization::Translate(const std::string& key) {
    return Translate(key, S().current);
}

// Asking for a Turkish text that is missing gives the English one, or the key if that is missing
// or empty too. The result is a copy, so it outlives a reload of the tables.
std::string Localization::Translate(const std::string& key, const std::string& language) {
    if (const std::string* text = Find(key, language)) return *text;
    const std::string* english = Find(key, kFallbackLanguage);
    ReportMissingOnce(key, language, english != nullptr);
    return english ? *english : key;
}

bool Localization::HasText(const std::string& key, const std::string& language) {
    return Find(key, language) != nullptr;
}

const std::vector<std::string>& Localization::Languages() {
    return S().languages;
}

std::vector<std::string> Localization::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, texts] : S().texts) keys.push_back(key);
    return keys;
}

// Ids start at 1 and count up, so they also follow the order of subscription.
Localization::SubscriptionId Localization::Subscribe(Handler handler) {
    const SubscriptionId id = S().nextId++;
    S().subscribers.emplace_back(id, std::move(handler));
    return id;
}

void Localization::Unsubscribe(SubscriptionId id) {
    std::erase_if(S().subscribers, [id](const auto& entry) { return entry.first == id; });
}

std::size_t Localization::SubscriberCount() {
    return S().subscribers.size();
}

}  // namespace platform
