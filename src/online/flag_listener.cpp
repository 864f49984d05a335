/*
 * Puts the player's flag on an image, first from the stored preference and then from each
 * FlagEvent notice once Start has subscribed.
 */
#include "online/flag_listener.h"

#include "online/flag_decider.h"
#include "platform/scene/scene.h"

void FlagListener::OnEnable() {
    ShowStoredFlag();
}

void FlagListener::ShowStoredFlag() {
    // Before Start has run FlagController may be unset, so the current instance answers instead.
    const FlagDecider* decider = FlagController ? FlagController : FlagDecider::Instance;
    if (!decider) return;
    platform::PreferenceStore& prefs = scene().Prefs();
    const int stored =
        prefs.HasKey("PLAYER_FLAG") ? prefs.GetInt("PLAYER_FLAG", kDefaultFlag) : kDefaultFlag;
    ChangeUIFlag(decider->ImageOf(stored));
}

void FlagListener::Start() {
    FlagController = FlagDecider::Instance;
    if (FlagController)
        FlagController->FlagEvent.Subscribe(this, [this](const FlagImage& f) { ChangeUIFlag(f); });
    // a flag decided before this listened (a detection that needed no network) shows too
    ShowStoredFlag();
}

void FlagListener::OnDestroy() {
    // The handler captures this object, so it must not outlive it. The decider may be destroyed
    // first, so the saved pointer is used only while it is still the current instance.
    if (FlagController && FlagDecider::Instance == FlagController)
        FlagController->FlagEvent.Unsubscribe(this);
}

void FlagListener::ChangeUIFlag(const FlagImage& flag) {
    if (IsPlayer) ChangeUIFlagLeaderboard(flag);
}

void FlagListener::ChangeUIFlagLeaderboard(const FlagImage& flag) {
    if (image) image->sprite = flag.sprite;
}
