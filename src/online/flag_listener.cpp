#include "online/flag_listener.h"

#include "online/flag_decider.h"
#include "platform/scene/scene.h"

void FlagListener::OnEnable() {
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
}

void FlagListener::OnDestroy() {
    if (FlagController && FlagDecider::Instance == FlagController)
        FlagController->FlagEvent.Unsubscribe(this);
}

void FlagListener::ChangeUIFlag(const FlagImage& flag) {
    if (IsPlayer) ChangeUIFlagLeaderboard(flag);
}

void FlagListener::ChangeUIFlagLeaderboard(const FlagImage& flag) {
    if (image) image->sprite = flag.sprite;
}
