#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/culture_text.h"
#include "online/flag_event.h"
#include "online/flag_info.h"
#include "platform/net/http_client.h"
#include "platform/net/service_config.h"
#include "platform/scene/component.h"
#include "platform/scene/single_instance.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

class OnlineDbManager;

/// The player's country flag: the searchable list of the 183 countries in the change-flag
/// screen, the choice made there, and on the first start the detection of the country from
/// the public address (an IP echo, then a geolocation lookup), falling back to the desktop's
/// region. The current flag is stored under "PLAYER_FLAG", uploaded to the player's record and
/// announced through FlagEvent to every image that shows the player's flag.
class FlagDecider : public platform::Component, public platform::SingleInstance<FlagDecider> {
  public:
    // The list is 100 reference pixels an entry; its content is laid out around its centre.
    static constexpr float kEntryStep = 100;
    static constexpr float kBuiltHeight = 18300;
    static constexpr float kFullHeight = 18400;
    static constexpr float kFirstY = 9100;

    FlagDelegate FlagEvent;
    /// Set in the scene: image i shows flag i, image 183 the default flag.
    std::vector<FlagImage> CountryFlags;
    platform::InputField* FlagsInputField = nullptr;
    platform::Widget* FlagPanel = nullptr;
    FlagEntryTemplate FlagObj;
    /// The content of the scroll view; entries are placed relative to its centre.
    platform::Widget* FlagContainer = nullptr;
    OnlineDbManager* DbManager = nullptr;
    std::int32_t FlagNumber = kDefaultFlag;
    static inline std::string CountryCode;
    std::u32string InputValueCharList;
    std::vector<std::string> CountryNamesList;
    std::vector<std::string> DynamicCountryNames;
    std::vector<std::unique_ptr<FlagInfo>> CountryObjs;

    /// Set in the scene: the codes of the flag table in index order, where the detection asks,
    /// and the desktop's locale, whose region is the fallback country and whose language gives
    /// the case rules of the names and the search.
    std::vector<std::string> countryCodes;
    platform::net::ServiceConfig config;
    bool online = false;
    std::string systemLocale;
    /// The web client to send through; the shared one of OnlineServices when none is set.
    platform::net::HttpClient* http = nullptr;

    void Awake() override;
    void Start() override;

    void SetFlagNumber(std::int32_t flagNumber);
    void ChangeFlag();
    /// The flag index of a country code (183 for an empty or unlisted one); remembers the code.
    std::int32_t SetCountry(const std::string& code);
    /// Each time the list opens: no search, every entry shown.
    void OpeningFunction();
    void OnInputValueChanged(const std::string& text);
    /// The words holding every character of `text` at least as often as it does, in list
    /// order; the case is folded by the culture's rules. An empty text matches every word.
    static std::vector<std::string> BulEslesenKelimeler(const std::vector<std::string>& words,
                                                        const std::string& text, Culture culture);
    void MakeOrderForSelectedFlagObjects();
    /// The image of flag `index`; the default flag for an index outside the list.
    const FlagImage& ImageOf(std::int32_t index) const;
    /// The name the list shows for an image name: from its ninth character on, first letter
    /// upper-cased.
    static std::string ListName(const std::string& imageName, Culture culture);

    Culture culture() const { return Culture::OfLocale(systemLocale); }
    /// Whether the detection of this start is still running.
    bool Detecting() const { return detecting_; }

  private:
    void BuildList();
    /// The detection, ending with the flag stored, shown and, once the record is known,
    /// uploaded.
    platform::Task FindCountry();
    std::vector<std::int32_t> FlagSelection() const;
    void SetContainerHeight(float height);
    void Place(FlagInfo& info, float y, bool shown);
    std::string RegionFallback() const;
    bool InternetReachable() const;

    bool detecting_ = false;
    /// A country flag that came from the record or the player while the detection ran: the
    /// detection then leaves it alone.
    bool decidedWhileDetecting_ = false;
};
