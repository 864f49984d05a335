#include "online/profile_handler.h"

#include <random>
#include <utility>

#include "online/name_text.h"
#include "online/online_db_manager.h"
#include "platform/device/device_id.h"
#include "platform/scene/scene.h"

namespace {
constexpr const char* kNickNameKey = "nick-name";
}  // namespace

std::string DefaultNickName(const std::string& deviceId) {
    // a name is no part of the game: its number leaves the game's random numbers alone
    if (deviceId.empty()) {
        std::random_device entropy;
        return "user_" + std::to_string(100000 + entropy() % 899999);
    }
    return FallbackName(deviceId);
}

ProfileHandler::UpdateEvent::Subscription ProfileHandler::UpdateEvent::Subscribe(
    UpdateDelegate listener) {
    const int id = listeners_->nextId++;
    listeners_->list.emplace_back(id, std::move(listener));
    return {listeners_, id};
}

ProfileHandler::UpdateEvent::Subscription& ProfileHandler::UpdateEvent::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ProfileHandler::UpdateEvent::Subscription::Reset() {
    if (const auto listeners = listeners_.lock())
        std::erase_if(listeners->list, [this](const auto& l) { return l.first == id_; });
    listeners_.reset();
    id_ = 0;
}

// A listener may leave while it is told (a label destroyed by what it shows): the list is
// walked as it was when the notification began.
void ProfileHandler::UpdateEvent::Notify() const {
    const auto listeners = listeners_->list;
    for (const auto& entry : listeners) entry.second();
}

// Before anything goes online: the first start already has a name to create the record with.
void ProfileHandler::Awake() {
    platform::PreferenceStore& prefs = scene().Prefs();
    const std::string deviceId = platform::DeviceIdentifier(dataDir);
    if (!prefs.HasKey(kNickNameKey)) {
        NickNameText = DefaultNickName(deviceId);
        prefs.SetString(kNickNameKey, NickNameText);
    }
    NickNameText = ShowableName(prefs.GetString(kNickNameKey));
    if (NickNameInputField) {
        NickNameInputField->text = NickNameText;
        // what would break the rows is taken out as it is typed (or pasted)
        platform::InputField* field = NickNameInputField;
        field->onValueChanged = [field](const std::string& typed) {
            if (std::string kept = ShowableName(typed); kept != typed)
                field->text = std::move(kept);
        };
    }
    UpdateNameEvent.Notify();
}

void ProfileHandler::OnEnable() {
    DataBaseManager = OnlineDbManager::Instance;
}

void ProfileHandler::SetNickName() {
    if (!NickNameInputField) return;
    Store(NickNameInputField->text);
    UpdateNameEvent.Notify();
}

void ProfileHandler::SetNick(const std::string& name) {
    Store(name);
    if (NickNameInputField) NickNameInputField->text = NickNameText;
    UpdateNameEvent.Notify();
}

void ProfileHandler::SetName(const std::string& name) {
    NickNameText = ShowableName(name);
    if (NickNameInputField) NickNameInputField->text = NickNameText;
    UpdateNameEvent.Notify();
}

void ProfileHandler::UpdateNickName() {
    UpdateNameEvent.Notify();
}

// Any text is taken, an empty one too (the rows show a fallback for it), without what would
// break the rows it is shown in.
void ProfileHandler::Store(const std::string& name) {
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetString(kNickNameKey, ShowableName(name));
    NickNameText = prefs.GetString(kNickNameKey, name);
    if (DataBaseManager) DataBaseManager->SetUsername(NickNameText);
}
