/*
 * Runs the timed revive offer and settles it through `Gameplay`, with either `OnRescueDone` or
 * `GameOverSetUp`. `Open` shows the screen, enables the component so that it hears the rewarded
 * video's events, and starts the countdown task, which ends the game at zero. The two buttons and
 * the video handlers stop that task before they settle anything, so a late tick cannot end a game
 * already decided. Waits and tweens run on real time, because the open screen holds the game
 * frozen.
 */
#include "flow/rescue.h"

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "cubes/gameplay.h"
#include "platform/scene/tweens.h"
#include "services/ad_controller.h"
#include "ui/ui_controller.h"

using platform::Ease;
using platform::Task;

namespace {

constexpr int kCountdownSeconds = 10;
constexpr float kReviveStartScale = 0.8f;
constexpr float kPulseSeconds = 1.5f;
constexpr float kDeclineDelay = 1.0f;
constexpr float kPopSeconds = 0.2f;
// The offer opens under a thumb that may be dragging a throw right where Revive lies: a press
// in its first moment is a throw that came too late, not a choice.
constexpr float kReviveArmSeconds = 0.3f;

// A scale tween on a widget, on real time: the game is frozen under the offer.
platform::TweenHandle ScaleWidget(platform::Widget* w, float from, float to, float seconds) {
    // The widget is passed as the tween's owner, which lets `StopCountdown` kill it by widget; the
    // handle goes back to the caller to add easing, delay or loops.
    return platform::TweenFloat(w, from, to, seconds,
                                [w](float s) {
                                    w->localScale = {s, s};
                                })
        .SetUpdateUnscaled();
}

}  // namespace

void Rescue::OnEnable() {
    rescueDoneAlready = false;
    auto& rewarded = platform::ads::Rewarded();
    onHidden =
        rewarded.hidden.Subscribe([this](const std::string& id, const platform::ads::AdInfo& info) {
            OnWatchVideoSuccess(id, info);
        });
    onFailed = rewarded.displayFailed.Subscribe(
        [this](const std::string& id, const platform::ads::ErrorInfo& e,
               const platform::ads::AdInfo& info) { OnWatchVideoFail(id, e, info); });
}

// Both handlers capture `this`, and each enabling subscribes anew, so skipping this would leave
// stale handlers that answer the same event again.
void Rescue::OnDisable() {
    platform::ads::Rewarded().hidden.Unsubscribe(onHidden);
    platform::ads::Rewarded().displayFailed.Unsubscribe(onFailed);
    onHidden = onFailed = 0;
}

void Rescue::Open() {
    UIController* ui = UIController::Instance;
    if (!ui || !ui->rescueScreen) return;
    if (Gameplay::Instance) Gameplay::Instance->ResetThrowingCube();
    ui->Screens().Open(*ui->rescueScreen);
    SetEnabled(true);
    countdown = StartCoroutine(StartCountdown());
    StartCoroutine(ArmReviveButton());
}

Task Rescue::ArmReviveButton() {
    if (!rescueReviveButton) co_return;
    rescueReviveButton->interactable = false;
    co_await platform::WaitSecondsRealtime(kReviveArmSeconds);
    rescueReviveButton->interactable = true;
}

void Rescue::Close() {
    StopCountdown();
    if (UIController* ui = UIController::Instance; ui && ui->rescueScreen)
        ui->Screens().Close(*ui->rescueScreen);
    SetEnabled(false);
}

// May be called repeatedly: a `countdown` of 0 means no task is left to stop. The revive pulse
// loops without end, so it goes on until killed here, while the label and burst tweens run out by
// themselves.
void Rescue::StopCountdown() {
    if (rescueAudioSource) rescueAudioSource->Stop();
    if (countdown) StopCoroutine(countdown);
    countdown = 0;
    for (platform::Widget* w : std::initializer_list<platform::Widget*>{
             rescueCountdownFillImage, rescueReviveButton, rescueNoThanksButton})
        if (w) scene().Tweens().Kill(w);
}

Task Rescue::StartCountdown() {
    Gameplay::Instance->countdownStarted = true;
    if (rescueNoThanksButton) rescueNoThanksButton->localScale = {0.0f, 0.0f};
    if (rescueReviveButton) rescueReviveButton->localScale = {kReviveStartScale, kReviveStartScale};
    seconds = kCountdownSeconds;
    // the countdown ticks aloud unless sound is off
    if (AudioManager* audio = AudioManager::Instance;
        audio && audio->isSoundEnabled && rescueAudioSource)
        rescueAudioSource->Play();
    if (platform::Image* ring = rescueCountdownFillImage) {
        ring->fillAmount = 1.0f;
        platform::TweenFloat(ring, 1.0f, 0.0f, float(kCountdownSeconds),
                             [ring](float f) { ring->fillAmount = f; })
            .SetEase(Ease::Linear)
            .SetUpdateUnscaled();
    }
    if (rescueReviveButton)
        ScaleWidget(rescueReviveButton, kReviveStartScale, 1.0f, kPulseSeconds)
            .SetEase(Ease::InOutQuad)
            .SetLoops(-1, platform::LoopType::Yoyo);
    // Scale 0 hides the button through the one-second delay; it reaches full size 1.3 seconds in.
    if (rescueNoThanksButton)
        ScaleWidget(rescueNoThanksButton, 0.0f, 1.0f, 0.3f)
            .SetEase(Ease::OutBack)
            .SetDelay(kDeclineDelay);
    if (rescueCountdownText) rescueCountdownText->text = std::to_string(seconds);

    for (;;) {
        // The wait comes before the tick, so 10 stays up for a full second and the tenth tick
        // reaches 0 just as the ring empties.
        co_await platform::WaitSecondsRealtime(1.0);
        Tick();
        if (seconds <= 0) {
            UIController* ui = UIController::Instance;
            const bool open = ui && ui->rescueScreen && ui->Screens().IsOpen(*ui->rescueScreen);
            // Cleared before `GameOverSetUp`, which can lead to `Close` and `StopCountdown`: with
            // the id still set, this task would be told to stop itself while running.
            countdown = 0;
            if (Gameplay::Instance->countdownStarted && open) Gameplay::Instance->GameOverSetUp();
            co_return;
        }
    }
}

void Rescue::Tick() {
    seconds -= 1;
    if (platform::Label* label = rescueCountdownText) {
        label->text = std::to_string(seconds);
        // Growing and shrinking take 0.2 seconds each, so the number is back at scale 1 well
        // before the next tick.
        ScaleWidget(label, 1.0f, 1.2f, kPopSeconds).SetEase(Ease::OutBack).OnComplete([label] {
            ScaleWidget(label, 1.2f, 1.0f, kPopSeconds).SetEase(Ease::OutBack);
        });
    }
    if (platform::Image* fx = rescueParticleFx) {
        fx->SetActive(true);
        platform::TweenFloat(fx, 0.0f, 1.0f, 0.5f, [fx](float t) {
            fx->localScale = {1.0f + 0.5f * t, 1.0f + 0.5f * t};
            fx->alpha = 1.0f - t;
        }).SetUpdateUnscaled();
    }
}

void Rescue::OnCloseButtonPressed() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    if (rescueAudioSource) rescueAudioSource->Pause();
    StopCountdown();
    Gameplay::Instance->GameOverSetUp();
}

// A missing ad controller counts as ads switched off: the rescue is then granted at once.
void Rescue::OnRescueUsingWatchVideo() {
    if (rescueAudioSource) rescueAudioSource->Pause();
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    StopCountdown();
    AdController* ads = AdController::Instance;
    if (!ads || ads->NoAds) {
        Gameplay::Instance->OnRescueDone();
        return;
    }
    // The offer stays open without its countdown until the video ends, fails or the player
    // declines.
    GameController::Instance->isRescueAdShowing = true;
    // The flag is raised before this call, so that a failure reported from within it can still
    // clear the flag.
    ads->ShowRewarded();
}

void Rescue::OnWatchVideoSuccess(const std::string&, const platform::ads::AdInfo&) {
    if (rescueDoneAlready) return;
    // Set before the rescue is granted, so that another `hidden` event or a later failure in the
    // same offer changes nothing; the next `OnEnable` clears it.
    rescueDoneAlready = true;
    GameController::Instance->isRescueAdShowing = false;
    StopCountdown();
    Gameplay::Instance->OnRescueDone();
}

void Rescue::OnWatchVideoFail(const std::string&, const platform::ads::ErrorInfo&,
                              const platform::ads::AdInfo&) {
    if (rescueDoneAlready) return;
    // A failed video ends the game just as declining does, and `rescueDoneAlready` stays false
    // because nothing was granted.
    GameController::Instance->isRescueAdShowing = false;
    StopCountdown();
    Gameplay::Instance->GameOverSetUp();
}
