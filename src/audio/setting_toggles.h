#pragma once

#include <string>

#include "audio/setting_event.h"
#include "platform/scene/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

/// A sliding on/off switch for one of the audio manager's settings. A tap plays the click and
/// then toggles the setting (so turning sound off still clicks, turning it on does not).
/// While enabled it listens to its setting's event and, on every change and when it is
/// enabled, shows the manager's current flag: the knob slides to the on or off side and the
/// background takes the matching sprite when it arrives.
class SettingToggle : public platform::Component {
  public:
    static constexpr float kKnobOnX = 35.0f;
    static constexpr float kKnobOffX = -35.0f;
    static constexpr float kSlideSeconds = 0.1f;

    // Set in the scene (the sound toggle calls them btnSound, btnSoundImage,
    // btnSoundIconImage, soundOnIcon and soundOffIcon).
    platform::Button* button = nullptr;
    platform::Image* switchImage = nullptr;  ///< the background; its sprite shows on or off
    platform::Image* knobImage = nullptr;    ///< slides left (off) or right (on)
    std::string onIcon;
    std::string offIcon;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The manager's flag for this setting (on when there is no manager).
    virtual bool Setting() const = 0;
    /// Whether the switch shows on once its slide has ended.
    bool ShowsOn() const { return showsOn_; }

  protected:
    virtual SettingEvent& Event() const = 0;
    virtual void ToggleSetting() const = 0;
    /// Hooks around showing the state: before the slide, and after it started (`changed` on
    /// a change notification, not when the toggle is enabled).
    virtual void BeforeShow() {}
    virtual void AfterShow(bool changed) { (void)changed; }

  private:
    void OnTap();
    void ShowState(bool changed);

    bool showsOn_ = true;
};

class SoundButton final : public SettingToggle {
  public:
    bool Setting() const override;

  protected:
    SettingEvent& Event() const override;
    void ToggleSetting() const override;
};

/// Turning music on also asks the music player to start, which matters when no track has
/// started yet (music was off when the playlist was due).
class MusicButton final : public SettingToggle {
  public:
    bool Setting() const override;

  protected:
    SettingEvent& Event() const override;
    void ToggleSetting() const override;
    void AfterShow(bool changed) override;
};

/// Vibration is switched in one place: this toggle sets the haptics facility's global switch
/// from the setting each time it shows it.
class VibrationButton final : public SettingToggle {
  public:
    bool Setting() const override;

  protected:
    SettingEvent& Event() const override;
    void ToggleSetting() const override;
    void BeforeShow() override;
};
