#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

/// The game's translations and its current language. The tables map a key to its text in
/// each language; the current language is a name ("English", "Turkish"...) that the game
/// chooses, and every change of it is told to the subscribers at once, in the order they
/// subscribed.
///
/// One instance per process, as the language is the player's and not a scene's; a new game
/// scene starts from Reset().
class Localization {
  public:
    using Handler = std::function<void(const std::string& language)>;
    using SubscriptionId = std::uint64_t;

    /// Reads the tables from a JSON file: {"languages": [names...], "texts": {key: {language:
    /// text}}}. A missing or damaged file, or a damaged entry, is logged and leaves what could
    /// be read, so the game still starts (showing keys where texts are missing). Replaces the
    /// tables read before; the current language and the subscribers stay.
    static bool LoadTables(const std::string& path);
    /// The same from JSON text; `source` names it in log lines.
    static bool LoadTablesFromText(const std::string& json, const std::string& source);
    /// Empty tables, English, no subscribers (subscription ids are never given out twice).
    static void Reset();

    static const std::string& CurrentLanguage();
    /// Sets the language and notifies every subscriber (also when the name is unchanged, so a
    /// relabel can be asked for). A name without texts is allowed: translations then fall back.
    static void SetCurrentLanguage(const std::string& language);

    /// The text of `key` in the current language. A key with no text in that language falls
    /// back to English, and a key with no text at all to the key itself; either is logged once
    /// per key and language.
    static std::string Translate(const std::string& key);
    static std::string Translate(const std::string& key, const std::string& language);
    /// Whether `key` has a non-empty text in `language` (no fallback).
    static bool HasText(const std::string& key, const std::string& language);
    /// The languages the tables name, in their order.
    static const std::vector<std::string>& Languages();
    /// Every key of the tables, sorted.
    static std::vector<std::string> Keys();

    static SubscriptionId Subscribe(Handler handler);
    /// Unknown or already removed ids are ignored.
    static void Unsubscribe(SubscriptionId id);
    static std::size_t SubscriberCount();
};

}  // namespace platform
