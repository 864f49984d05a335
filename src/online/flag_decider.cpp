/*
 * Keeps the player's current flag and builds the list it is picked from. Start fills the list,
 * then shows the stored flag or, when none is stored, begins the country detection. A choice goes
 * through SetFlagNumber, which stores and uploads it before ChangeFlag hands the image to the
 * FlagEvent subscribers. CountryFlags must be filled before Start, since BuildList takes the names
 * and sprites from it.
 */
#include "online/flag_decider.h"

#include "online/country_table.h"
#include "online/online_db_manager.h"
#include "online/online_services.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

using platform::Log;

void FlagDecider::Awake() {
    RegisterInstance(this);
}

void FlagDecider::Start() {
    if (Instance != this) return;
    DbManager = OnlineDbManager::Instance;
    if (!http && OnlineServices::Instance) http = &OnlineServices::Instance->Http();
    BuildList();
    if (FlagsInputField)
        FlagsInputField->onValueChanged = [this](const std::string& text) {
            OnInputValueChanged(text);
        };
    platform::PreferenceStore& prefs = scene().Prefs();
    if (!prefs.HasKey("PLAYER_FLAG")) {
        StartCoroutine(FindCountry());
        return;
    }
    FlagNumber = prefs.GetInt("PLAYER_FLAG", kDefaultFlag);
    if (FlagNumber < 0 || FlagNumber > kDefaultFlag) {
        Log::Warning("Stored flag " + std::to_string(FlagNumber) +
                     " is no flag; the default shows");
        FlagNumber = kDefaultFlag;
    }
    // Announces without SetFlagNumber, so a flag read from the preferences is neither written back
    // nor uploaded.
    ChangeFlag();
}

void FlagDecider::BuildList() {
    SetContainerHeight(kBuiltHeight);
    const Culture rules = culture();
    // Entry 0 sits at 9100 and entry 182 at 9100 - 182 * 100 = -9100, so the full list is centred
    // on the container.
    float y = kFirstY;
    for (int i = 0; i < kCountryCount && i < int(CountryFlags.size()); ++i, y -= kEntryStep) {
        const std::string text = ListName(CountryFlags[size_t(i)].name, rules);
        CountryNamesList.push_back(text);
        if (!FlagObj || !FlagContainer) continue;
        auto info = std::make_unique<FlagInfo>();
        info->entry = &FlagObj(*FlagContainer, text);
        info->entry->anchoredPosition = {0, y};
        info->FlagImage = info->entry->Find<platform::Image>("FlagImage");
        info->FlagText = info->entry->Find<platform::Label>("FlagText");
        if (info->FlagImage) info->FlagImage->sprite = CountryFlags[size_t(i)].sprite;
        if (info->FlagText) info->FlagText->text = text;
        info->CountryName = text;
        info->FlagNumber = i;
        info->FlagController = this;
        // The raw pointer stays valid when info moves into CountryObjs, because the FlagInfo
        // itself keeps its place on the heap.
        info->entry->onClick = [entry = info.get()] { entry->ChangeFlag(); };
        info->entry->handlerName = "FlagInfo.ChangeFlag(" + std::to_string(i) + ")";
        CountryObjs.push_back(std::move(info));
    }
}

std::string FlagDecider::ListName(const std::string& imageName, Culture culture) {
    constexpr size_t kPrefix = 8;
    if (imageName.size() <= kPrefix) return "";
    return UpperFirst(std::string_view(imageName).substr(kPrefix), culture);
}

void FlagDecider::SetFlagNumber(std::int32_t flagNumber) {
    if (flagNumber < 0 || flagNumber > kDefaultFlag) {
        Log::Warning("Flag " + std::to_string(flagNumber) + " is no flag; the default is used");
        flagNumber = kDefaultFlag;
    }
    // The default flag, also one put in for a bad index, does not count as a decision.
    if (detecting_ && flagNumber != kDefaultFlag) decidedWhileDetecting_ = true;
    FlagNumber = flagNumber;
    scene().Prefs().SetInt("PLAYER_FLAG", flagNumber);
    if (DbManager) DbManager->SetFlag(flagNumber);
    ChangeFlag();
}

void FlagDecider::ChangeFlag() {
    // A FlagListener that subscribes later misses nothing, because it reads the stored flag when
    // it starts.
    if (FlagEvent.HasSubscribers()) FlagEvent.Notify(ImageOf(FlagNumber));
}

const FlagImage& FlagDecider::ImageOf(std::int32_t index) const {
    if (index >= 0 && index <= kDefaultFlag && size_t(index) < CountryFlags.size())
        return CountryFlags[size_t(index)];
    if (CountryFlags.size() > size_t(kDefaultFlag)) return CountryFlags[size_t(kDefaultFlag)];
    // Static because a reference is returned; it serves when the scene's list is too short to hold
    // a default image.
    static const FlagImage fallback{"flag_183", FlagSprite(kDefaultFlag)};
    return fallback;
}

std::int32_t FlagDecider::SetCountry(const std::string& code) {
    CountryCode = code;
    // A match lies between 0 and 182, so 183 can only mean that no country was found.
    for (size_t i = 0; i < countryCodes.size() && i < size_t(kCountryCount); ++i)
        if (countryCodes[i] == code) return std::int32_t(i);
    return kDefaultFlag;
}
