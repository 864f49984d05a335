// The review prompt over the whole game scene: which openings ask, the two steps of the
// request, and the desktop's rating dialog with its 30-day limit.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/localization/localization.h"
#include "platform/review/desktop_review.h"
#include "platform/services/analytics.h"
#include "services/review_prompt_controller.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"
#include "ui/interface_canvas.h"

namespace {

using platform::review::DesktopReviewService;
using platform::review::LaunchFlowOperation;
using platform::review::RequestFlowOperation;
using platform::review::ReviewErrorCode;
using platform::review::ReviewInfo;
using platform::review::ReviewService;
using Phase = ReviewPromptController::Phase;

// Starts the game at a chosen opening, waits out the real second before the prompt, and then
// answers the rating dialog with clicks. The controller asks the installed ReviewService for a
// flow and launches it; the phase stays at Launching until the player's answer ends the launch and
// then returns to Idle. Preferences are new and in memory at each Open, so only a folder set as
// `saveDir` carries the showing limit from one start to the next. The service's clock reads `now`,
// in whole seconds, apart from the real time that Seconds lets pass.
constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kStart = 1'700'000'000;

// Works on a list already taken, so it can be asked repeatedly without emptying the record.
int CountEvents(const std::vector<platform::ServiceEvent>& events, const std::string& name) {
    return int(std::count_if(events.begin(), events.end(),
                             [&](const platform::ServiceEvent& e) { return e.name == name; }));
}

bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

class ReviewPromptTest : public GameSceneFixture {
  protected:
    // Builds nothing, so that a test can set `saveDir` and `now` before its first Open.
    void SetUp() override {}

    /// Starts the app as its `opening`-th opening (the loading screen has counted it).
    void Open(int opening, const std::string& language = "") {
        auto store = std::make_unique<platform::PreferenceStore>(":memory:");
        store->SetString("ActiveCubesList", "");
        if (!language.empty()) store->SetString("Language", language);
        store->SetInt("Opening_Count", opening);
        platform::Analytics::TakeRecent();
        // Links opened in an earlier start would otherwise be counted against this one.
        platform::Device::TakeOpenedUrls();
        Build(std::move(store));
        // Set after every Build and before time passes, so the first check of the limit already
        // sees the test's time.
        service().clock = [this] { return now; };
    }

    // Holds only while the desktop service is installed: with another kind in place the cast gives
    // null and must not be dereferenced.
    DesktopReviewService& service() {
        return *dynamic_cast<DesktopReviewService*>(ReviewService::Installed());
    }
    // The dialog pointer may still be null before the first showing, hence the check in front.
    bool DialogShown() { return service().dialog && service().dialog->Shown(); }
    void Click(platform::Widget* w) {
        // A failed ASSERT leaves only this helper; the test that called it goes on and meets its
        // own expectations.
        ASSERT_NE(w, nullptr);
        // The click goes to a widget on the canvas, so the canvas is laid out first at a fixed
        // portrait size.
        scene->Find("Canvas")->GetComponent<InterfaceCanvas>()->canvas.Layout(1080, 1920);
        ASSERT_TRUE(scene->Find("Canvas")->GetComponent<InterfaceCanvas>()->canvas.Click(*w));
        // Gives the controller frames in which to notice that the launch has ended, so tests can
        // check the phase straight after a click.
        Frames(2);
    }

    std::int64_t now = kStart;
};

TEST_F(ReviewPromptTest, EveryThirdOpeningAsksOneSecondAfterTheGameLoaded) {
    // Seven openings cover two that ask, 3 and 6, and the ones on either side of them.
    for (int opening = 1; opening <= 7; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        Open(opening);
        Seconds(0.9);
        EXPECT_FALSE(DialogShown()) << "nothing before a real second has passed";
        // Brings the total to 1.2 s, just past the one-second wait.
        Seconds(0.3);
        const bool asks = opening % 3 == 0;
        const std::vector<std::string> log = platform::Log::TakeRecent();
        EXPECT_TRUE(Logged(log, "Opening Count2: " + std::to_string(opening)));
        EXPECT_EQ(CountEvents(platform::Analytics::TakeRecent(), "Rate_Popup_Show"), asks ? 1 : 0);
        EXPECT_EQ(DialogShown(), asks);
        // The dialog is still open and unanswered, so an opening that asks stays in Launching.
        EXPECT_EQ(ReviewPromptController::Instance->phase(), asks ? Phase::Launching : Phase::Idle);
    }
}

// A service whose first step fails with a chosen code; it counts the launches it was asked for.
class FailingService : public ReviewService {
  public:
    explicit FailingService(ReviewErrorCode code) : code_(code) {}
    std::shared_ptr<RequestFlowOperation> RequestReviewFlow() override {
        ++requests;
        auto op = std::make_shared<RequestFlowOperation>();
        // Already finished when handed over, so the controller meets the error at its first look
        // and does not wait.
        op->isDone = true;
        op->error = code_;
        return op;
    }
    // Would succeed if it were called, so a launch after the failed request shows up in the count
    // and not as another error.
    std::shared_ptr<LaunchFlowOperation> LaunchReviewFlow(const ReviewInfo&) override {
        ++launches;
        auto op = std::make_shared<LaunchFlowOperation>();
        op->isDone = true;
        return op;
    }
    int requests = 0;
    int launches = 0;

  private:
    ReviewErrorCode code_;
};

TEST_F(ReviewPromptTest, AFailingFirstStepIsLoggedByNameAndNeverLaunches) {
    // Open runs with the desktop service still installed, because it sets that service's clock.
    Open(3);
    FailingService failing(ReviewErrorCode::ServiceUnavailable);
    ReviewService* desktop = ReviewService::Installed();
    // Swapped in during the one-second wait, so the request that follows already goes to the
    // failing service.
    ReviewService::Install(&failing);
    Seconds(1.5);
    EXPECT_EQ(failing.requests, 1);
    EXPECT_EQ(failing.launches, 0);
    EXPECT_TRUE(Logged(platform::Log::TakeRecent(), "ServiceUnavailable"));
    EXPECT_EQ(ReviewPromptController::Instance->phase(), Phase::Idle);
    EXPECT_EQ(ReviewPromptController::Instance->lastError(), "ServiceUnavailable");
    // The failing service lives on this test's stack and must be uninstalled before it goes out of
    // scope. The checks above are EXPECTs, which let the test reach this line even when one fails.
    ReviewService::Install(desktop);
}

TEST_F(ReviewPromptTest, FourOrFiveStarsOpenTheStoreAndFewerThankThePlayer) {
    struct Case {
        int stars;
        bool opensStore;
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        Open(3);
        Seconds(1.2);
        ASSERT_TRUE(DialogShown());
        // The buttons count from 0, so four stars are button 3.
        Click(service().starButtons[c.stars - 1]);
        const std::vector<std::string> urls = platform::Device::TakeOpenedUrls();
        if (c.opensStore) {
            // Stops the test here when no link was opened, since the next line reads the first
            // one.
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0], service().storeLink);
            EXPECT_FALSE(DialogShown());
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_TRUE(service().thanksCard->Shown());
            EXPECT_EQ(ReviewPromptController::Instance->phase(), Phase::Launching)
                << "the launch ends when the player closes the thanks";
            Click(service().thanksOkButton);
            EXPECT_FALSE(DialogShown());
        }
        EXPECT_EQ(ReviewPromptController::Instance->phase(), Phase::Idle);
        EXPECT_EQ(ReviewPromptController::Instance->lastError(), "");
    }
}

TEST_F(ReviewPromptTest, NotNowClosesTheDialogAndTheLaunchSucceeds) {
    Open(6);
    Seconds(1.2);
    ASSERT_TRUE(DialogShown());
    Click(service().notNowButton);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(platform::Device::TakeOpenedUrls().empty());
    EXPECT_EQ(ReviewPromptController::Instance->phase(), Phase::Idle);
    // An empty error is how the controller shows success: declining to rate is not a failure.
    EXPECT_EQ(ReviewPromptController::Instance->lastError(), "");
}

// Day 0 shows and day 29 does not. Day 30 shows and becomes the new reference, so day 45 is only
// 15 days on and stays quiet; counted from day 0 it would have shown.
TEST_F(ReviewPromptTest, TheDialogShowsAtMostOncePer30DaysAcrossStarts) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    // Must be set before the first Open, as the folder is the only thing that outlives a start
    // here.
    saveDir = dir.Path().string();
    struct Case {
        std::int64_t at;
        bool shows;
    };
    // shown at the start; 29 days later is too soon; 30 days after the first showing it may
    // show again, and the limit then counts from that showing
    for (const Case c : {Case{kStart, true}, Case{kStart + 29 * kDay, false},
                         Case{kStart + 30 * kDay, true}, Case{kStart + 45 * kDay, false}}) {
        SCOPED_TRACE("day " + std::to_string((c.at - kStart) / kDay));
        now = c.at;
        Open(3);
        Seconds(1.2);
        EXPECT_EQ(DialogShown(), c.shows);
        // A shown dialog keeps the launch running until it is answered, so it is closed here to
        // let both kinds of case end in Idle.
        if (DialogShown()) Click(service().notNowButton);
        EXPECT_EQ(ReviewPromptController::Instance->phase(), Phase::Idle)
            << "a launch inside the limit answers success at once";
        EXPECT_EQ(ReviewPromptController::Instance->lastError(), "");
    }
}

// Every label of the dialog with its text, for a look in one language.
void CollectLabels(platform::Widget& w, std::vector<platform::Label*>& out) {
    if (auto* l = dynamic_cast<platform::Label*>(&w)) out.push_back(l);
    for (const auto& child : w.Children()) CollectLabels(*child, out);
}

TEST_F(ReviewPromptTest, TheDialogSpeaksThePlayersLanguageInItsScriptsFont) {
    struct Case {
        const char* language;
        const char* title;
        platform::FontFace face;
    };
    for (const Case c :
         {Case{"Turkish", "Oyunu beğendin mi?", platform::FontFace::Latin},
          Case{"Korean", "게임이 재미있나요?", platform::FontFace::Korean},
          Case{"Japanese", "ゲームを楽しんでいますか？", platform::FontFace::Japanese}}) {
        SCOPED_TRACE(c.language);
        Open(3, c.language);
        Seconds(1.2);
        ASSERT_TRUE(DialogShown());
        std::vector<platform::Label*> labels;
        CollectLabels(*service().dialog, labels);
        int keyed = 0;
        for (platform::Label* l : labels) {
            if (l->localizationKey.empty()) continue;  // the stars
            ++keyed;
            // Asks for a text in this very language, so an English fallback cannot pass for a
            // translation.
            EXPECT_TRUE(platform::Localization::HasText(l->localizationKey, c.language))
                << l->localizationKey;
            EXPECT_EQ(l->text, platform::Localization::Translate(l->localizationKey, c.language));
            EXPECT_NE(l->text, platform::Localization::Translate(l->localizationKey, "English"))
                << l->name << " still in English";
            EXPECT_EQ(l->DrawnFont().face, c.face) << l->name;
        }
        // Keeps the loop from passing on too few labels; the thanks card is counted although it is
        // not showing yet.
        EXPECT_EQ(keyed, 6) << "title, line, not now, thanks title, thanks text, OK";
        EXPECT_EQ(labels[0]->text, c.title);
    }
    // a change of language while it is open relabels it
    platform::Localization::SetCurrentLanguage("Spanish");
    EXPECT_EQ(service().dialog->Find<platform::Label>("reviewTitle")->text, "¿Te gusta el juego?");
}

TEST_F(ReviewPromptTest, ADamagedLimitFileIsLoggedAndTakenAsNeverShown) {
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    saveDir = dir.Path().string();
    // The closing brace is missing, so the file does not parse at all. The temporary stream closes
    // with this statement, before the start reads the file.
    std::ofstream(dir.File("review_prompt.json")) << "{\"lastShown\": \"yesterday\"";
    Open(3);
    Seconds(1.2);
    EXPECT_TRUE(DialogShown());
    const std::vector<std::string> log = platform::Log::TakeRecent();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("review_prompt.json is damaged") != std::string::npos;
    }));
}

}  // namespace
