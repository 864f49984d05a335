#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_record.h"
#include "support/game_scene_fixture.h"
#include "ui/interface_canvas.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

/// The game scene after its first frame, with the settings screen a click away: clicks land
/// through the canvas as a player's would, and the clicks heard are counted.
class SettingsFixture : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Frames(1);
    }

    UIController& ui() const { return *UIController::Instance; }
    Settings& settings() const { return *Settings::Instance; }
    platform::Canvas& canvas() const { return InterfaceCanvas::Instance->canvas; }
    platform::PreferenceStore& prefs() const { return scene->Prefs(); }

    bool Click(platform::Widget* w) {
        if (!w) throw std::logic_error("no such widget");
        canvas().Layout(scene->screen.width, scene->screen.height);
        const bool landed = canvas().Click(*w);
        Frames(1);
        return landed;
    }
    bool Click(const std::string& nameOrPath) { return Click(ui().FindWidget(nameOrPath)); }
    void BackKey() {
        scene->input.Queue(Type::Back);
        Frames(1);
    }
    /// Opens the settings screen with its button and forgets the clicks heard so far.
    void OpenSettings() {
        EXPECT_TRUE(Click(ui().settingsButton));
        platform::AudioRecord::Clear();
    }
    static int ClicksHeard() {
        int n = 0;
        for (const std::string& name : platform::AudioRecord::TakeNames()) n += name == "click";
        return n;
    }
    static std::string LanguageButton(int i) {
        return "settingsScreen.SelectLanguageScreen.SelectLanguageScreenCard.languageButton" +
               std::to_string(i);
    }
    static std::string OtherGameButton(int i) {
        return "settingsScreen.otherGamesScreen.otherGamesScreenCard.otherGameButton" +
               std::to_string(i);
    }
};
