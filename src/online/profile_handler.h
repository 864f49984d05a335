#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/input_field.h"

class OnlineDbManager;

/// The player's nickname: made up on the first start ("user_" and six characters of the device
/// identifier), kept under "nick-name", uploaded to the player's record when the player sets
/// it, and shown by every name label (NameUpdater) through the name event.
class ProfileHandler : public platform::Component {
  public:
    using UpdateDelegate = std::function<void()>;

    /// Notified whenever the name may have changed.
    class UpdateEvent {
        struct Listeners {
            std::vector<std::pair<int, UpdateDelegate>> list;
            int nextId = 1;
        };

      public:
        /// Ends the subscription when it goes; outliving the event is harmless (the labels and
        /// the handler leave the scene in any order).
        class Subscription {
          public:
            Subscription() = default;
            Subscription(std::weak_ptr<Listeners> listeners, int id)
                : listeners_(std::move(listeners)), id_(id) {}
            Subscription(Subscription&& other) noexcept { *this = std::move(other); }
            Subscription& operator=(Subscription&& other) noexcept;
            ~Subscription() { Reset(); }
            void Reset();

          private:
            std::weak_ptr<Listeners> listeners_;
            int id_ = 0;
        };

        [[nodiscard]] Subscription Subscribe(UpdateDelegate listener);
        bool HasSubscribers() const { return !listeners_->list.empty(); }
        void Notify() const;

      private:
        std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    };

    UpdateEvent UpdateNameEvent;
    /// Set in the scene: where the player types the name, and the data directory that holds
    /// the device identifier.
    platform::InputField* NickNameInputField = nullptr;
    std::string dataDir;
    /// Looked up each time the handler is enabled.
    OnlineDbManager* DataBaseManager = nullptr;
    /// The name the labels show.
    std::string NickNameText;

    /// The change-name screen's confirm button: stores and uploads what was typed.
    void SetNickName();
    /// Stores and uploads `name`, and puts it into the field.
    void SetNick(const std::string& name);
    /// Shows `name` for this run only: nothing is stored or uploaded.
    void SetName(const std::string& name);
    /// Tells the labels to show the name again.
    void UpdateNickName();

    void Awake() override;
    void OnEnable() override;

  private:
    void Store(const std::string& name);
};

/// "user_" and the first six characters of the device identifier; with no identifier, "user_"
/// and a random number from 100000 to 999998.
std::string DefaultNickName(const std::string& deviceId);
