#pragma once

#include <functional>
#include <string>

#include "platform/notifications/local_date_time.h"
#include "platform/notifications/notification.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// The three local reminders: the other game modes (tomorrow at 20:00, weekly), the player's
/// world rank (in four days, weekly) and choosing a username and a country (in three days,
/// once). A pending weekly reminder is left as it was scheduled; the username one is pushed
/// back at every start. Where posting needs the player's permission, nothing is scheduled on
/// the first opening and from the second on the reminders come 5 s after the start, after
/// the permission is asked. Also reports the second opening of the app.
class NotificationManager : public platform::Component,
                            public platform::SingleInstance<NotificationManager> {
  public:
    static constexpr int OtherModeID = 1000;
    static constexpr int WorldRankID = 2000;
    static constexpr int CustomizeID = 3000;
    static constexpr int NewAdventureID = 4000;  ///< reserved; no reminder uses it
    static constexpr const char* kChannelId = "channel_id";
    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr int kDefaultRank = 25483;

    /// The local clock; tests set it. Read anew for every term of a fire time.
    std::function<platform::LocalDateTime()> clock = platform::LocalDateTime::Now;

    int GetSDKLevel();
    void InitializeAndroidNotifications();
    platform::Task InitWithDelay(double seconds);
    void AskRequest();
    /// Refreshes the world-rank reminder; runs as the app quits.
    void BeforeExit();
    /// A pending world-rank reminder takes the latest rank known (kept under
    /// "PLAYER_GLOBAL_PLACEMENT"), at its own time: it is scheduled before the ranking of this
    /// start arrives. Called by BeforeExit and whenever a rank is taken over.
    void RefreshWorldRank();
    platform::Task InitiOSWithDelay(double seconds);
    void InitializeIOSNotifications() {}

    /// 20:00 local time `days` days from today, keeping the current seconds.
    platform::LocalDateTime FireTime(int days) const;
    int sdkLevel() const { return sdkLevel_; }

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override { BeforeExit(); }

  private:
    void LogOpeningIntent();
    platform::notifications::Notification Reminder(const std::string& textKey, int number,
                                                   platform::LocalDateTime fireTime,
                                                   bool weekly) const;
    platform::notifications::Notification WorldRankReminder(int rank, int number,
                                                            platform::LocalDateTime fireTime) const;
    void ApplyKeepRule(int id, const platform::notifications::Notification& reminder);
    void ApplyReplaceRule(int id, const platform::notifications::Notification& reminder);

    int sdkLevel_ = 0;
    [[maybe_unused]] bool isFreeSpinAvailable = false;  // nothing reads or writes it
};
