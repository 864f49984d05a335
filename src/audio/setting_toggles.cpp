/*
 * Runs the sliding switches for sound, music and vibration. A tap only asks the audio manager to
 * toggle; the knob moves when the setting's event reaches ShowState, which reads the flag again.
 * The subclasses supply the flag, the event and the toggle call, and two of them hook into the
 * showing.
 */
#include "audio/setting_toggles.h"

#include "audio/audio_manager.h"
#include "audio/background_music.h"
#include "platform/haptics/haptics.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweens.h"

void SettingToggle::Start() {
    if (button) button->onClick = [this] { OnTap(); };
}

void SettingToggle::OnEnable() {
    Event().Subscribe(this, [this](bool) { ShowState(true); });
    // Catches up with changes made while the switch was disabled.
    ShowState(false);
}

void SettingToggle::OnDisable() {
    Event().Unsubscribe(this);
}

void SettingToggle::OnTap() {
    // The ToggleSetting overrides use the manager without a check of their own, so this return has
    // to come first.
    if (!AudioManager::Instance) return;
    AudioManager::Instance->PlayButtonClickSound();
    ToggleSetting();
}

void SettingToggle::ShowState(bool changed) {
    // The manager's flag, not the notified value: the switch shows where the setting is now.
    const bool on = Setting();
    // Both hooks run even without a knob image, so the vibration setting still reaches the
    // haptics.
    BeforeShow();
    showsOn_ = on;
    if (knobImage) {
        platform::Image* knob = knobImage;
        // The tween's callbacks run after this method has returned, so they capture copies of
        // these locals.
        platform::Image* background = switchImage;
        const std::string sprite = on ? onIcon : offIcon;
        scene().Tweens().Kill(knob);  // a quick second tap turns the knob round
        // Real time: the switch answers a tap even while the game is held still.
        platform::TweenFloat(knob, knob->anchoredPosition.x, on ? kKnobOnX : kKnobOffX,
                             kSlideSeconds, [knob](float x) { knob->anchoredPosition.x = x; })
            .SetUpdateUnscaled()
            .OnComplete([background, sprite] {
                if (background) background->sprite = sprite;
            });
    }
    AfterShow(changed);
}

bool SoundButton::Setting() const {
    return !AudioManager::Instance || AudioManager::Instance->isSoundEnabled;
}
SettingEvent& SoundButton::Event() const {
    return AudioManager::OnSoundStatusChangedEvent;
}
void SoundButton::ToggleSetting() const {
    AudioManager::Instance->ToggleSoundStatus();
}

bool MusicButton::Setting() const {
    return !AudioManager::Instance || AudioManager::Instance->isMusicEnabled;
}
SettingEvent& MusicButton::Event() const {
    return AudioManager::OnMusicStatusChangedEvent;
}
void MusicButton::ToggleSetting() const {
    AudioManager::Instance->ToggleMusicStatus();
}
void MusicButton::AfterShow(bool changed) {
    // Without the test of `changed`, merely enabling the switch could start a track before the
    // player's own start delay is over.
    if (changed && Setting() && BackgroundMusic::Instance)
        BackgroundMusic::Instance->StartBGMusic();
}

bool VibrationButton::Setting() const {
    return !AudioManager::Instance || AudioManager::Instance->isVibrationEnabled;
}
SettingEvent& VibrationButton::Event() const {
    return AudioManager::OnVibrationStatusChangedEvent;
}
void VibrationButton::ToggleSetting() const {
    AudioManager::Instance->ToggleVibrationStatus();
}
void VibrationButton::BeforeShow() {
    platform::Haptics::SetEnabled(Setting());
}
