/*
 * Brings the game scene up in two stages. Awake and Start fit the interface to the screen and
 * choose the frame rate, and Update refits when the window changes size. LoadGame then reads
 * scores from the preferences, places the board, spawns the throwing cube and fills the board from
 * the stored cubes or a start scenario. It dereferences Gameplay::Instance, so that object has to
 * exist by then, while a scene without a Hud still loads.
 */
#include "core/game_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/board_text.h"
#include "core/hud.h"
#include "core/number_format.h"
#include "core/phase_limits.h"
#include "core/text_values.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "services/review_prompt_controller.h"

using platform::Log;

namespace {
constexpr float kRestoreTargetDuration = 1.5f;
// A stored frame-rate choice outside these is damaged; the display's rate is used then.
constexpr int kLowestFrameRate = 15;
constexpr int kHighestFrameRate = 1000;
}  // namespace

void GameController::Awake() {
    // An instance that RegisterInstance turns down leaves the screen settings alone.
    if (!RegisterInstance(this)) return;
    SetUpScreen();
}

void GameController::Start() {
    ChooseFrameRate();
}

double GameController::DeviceDiagonalSizeInInches() {
    const platform::Screen& s = platform::Scene::Current().screen;
    // Pixels over dots per inch give inches per side: 1080 x 1920 at 400 dpi is 2.7 x 4.8 inches,
    // a diagonal of about 5.5.
    const double w = s.width / double(s.dpi), h = s.height / double(s.dpi);
    const double inches = std::sqrt(w * w + h * h);
    Log::Info("Getting device inches: " + FormatFloat(inches));
    return inches;
}

void GameController::SetUpScreen() {
    platform::Scene& s = scene();
    s.time.timeScale = TimeScale;
    FitCanvasToScreen();
    s.screen.neverSleep = true;
    s.screen.multiTouch = false;
}

void GameController::Update() {
    const platform::Screen& s = scene().screen;
    // Refitting only on a changed size also keeps the fit's log lines from repeating on every
    // update.
    if (glm::ivec2(s.width, s.height) != fittedSize) FitCanvasToScreen();
}

void GameController::FitCanvasToScreen() {
    const platform::Screen& s = scene().screen;
    fittedSize = {s.width, s.height};
    const float w = float(s.width), h = float(s.height);
    // Long side over short side, so turning the screen does not change it: 1080 x 1920 and 1920 x
    // 1080 both give 1.78. The floor of 1 avoids dividing by zero when a window reports no size.
    aspectRatio = std::max(w, h) / std::max(1.0f, std::min(w, h));
    // Both tests must hold: 2048 x 1536 at 264 dpi (9.7 inches, ratio 1.33) is a tablet, a 6.7
    // inch screen with ratio 2.1 is not.
    isTablet = DeviceDiagonalSizeInInches() > 6.5 ? aspectRatio < 1.7f : false;
    if (canvasMatchWidthOrHeight) {
        // The scene's own value is captured once, before the first overwrite; a negative value
        // means not yet captured. Reading it again later could pick up the 1.0 written below, and
        // a tall window could not get its original fit back.
        if (sceneMatchWidthOrHeight < 0) sceneMatchWidthOrHeight = *canvasMatchWidthOrHeight;
        // Wide screens fit the interface by height so that nothing is cut at the sides; so
        // does every landscape window, where the width is the long side and matching it
        // would push the top and bottom of the portrait interface out of the window.
        const bool landscape = w > h;
        *canvasMatchWidthOrHeight =
            isTablet || aspectRatio < 1.75f || landscape ? 1.0f : sceneMatchWidthOrHeight;
    }
    Log::Info("Screen Resolution: " + std::to_string(s.height) + "x" + std::to_string(s.width));
    Log::Info("Aspect Ratio: " + FormatFloat(aspectRatio));
}

void GameController::ChooseFrameRate() {
    platform::Scene& s = scene();
    const double hz = s.screen.refreshDenominator > 0
                          ? double(s.screen.refreshNumerator) / s.screen.refreshDenominator
                          : 60.0;
    Log::Info("Screen Hz: " + FormatFloat(hz));
    // The display's rate never sets a target below 60: 59.94 becomes 60, while 119.88 is cut to
    // 119. Only a stored choice can go lower, down to kLowestFrameRate.
    s.time.targetFrameRate = int(std::clamp(hz, 60.0, double(kHighestFrameRate)));
    if (s.Prefs().HasKey("PreffedFPSValue")) {
        const int chosen = s.Prefs().GetInt("PreffedFPSValue", s.time.targetFrameRate);
        if (chosen >= kLowestFrameRate && chosen <= kHighestFrameRate)
            s.time.targetFrameRate = chosen;
        else
            Log::Error("Stored PreffedFPSValue " + std::to_string(chosen) +
                       " is not a frame rate; using the display's");
    }
    Log::Info("Target Frame Rate: " + std::to_string(s.time.targetFrameRate));
}

const std::string& GameController::InterfaceLanguage() {
    return platform::Localization::CurrentLanguage();
}

platform::MaterialRef GameController::MaterialForPhase(int phase) const {
    if (cubeMaterialsList.empty()) return nullptr;
    const int n = int(cubeMaterialsList.size());
    // Phases start at 1 and wrap round the list: with 10 materials, phase 1 takes index 0 and
    // phase 11 takes index 0 again. Adding n before the second remainder keeps phase 0 or below in
    // range, since % keeps the sign in C++: phase 0 gives -1, then 9.
    return cubeMaterialsList[size_t(((phase - 1) % n + n) % n)];
}

void GameController::LoadGame() {
    LoadScore();
    if (scene().Prefs().HasKey("TotalFreeRescueDone") && Gameplay::Instance)
        Gameplay::Instance->TotalFreeRescueDone =
            std::max(0, scene().Prefs().GetInt("TotalFreeRescueDone", 0));
    LoadBestScore();
    PlaceFirstBoard();
    SpawnFirstThrowingCube();
    RestoreOrStartBoard();
    // The stored InfoPopupOpened mark limits the panel to one opening across launches; it is
    // written even when there is no Hud to open it.
    if (openInfoPopup && scene().Prefs().GetInt("InfoPopupOpened", 0) == 0) {
        if (Hud* hud = Hud::Current()) hud->OpenInfoPanel();
        openInfoPopup = false;
        scene().Prefs().SetInt("InfoPopupOpened", 1);
    }
    if (Hud* hud = Hud::Current()) hud->ChangeGameColors();
    if (ReviewPromptController::Instance)
        ReviewPromptController::Instance->RequestReviewAfterOpening();
    gameLoaded = true;
}

void GameController::LoadScore() {
    playerScoreStr = scene().Prefs().GetString("PlayerScore", "0");
    if (auto v = ParseInt64(playerScoreStr)) {
        PlayerScore = *v;
    } else {
        // The text is reset together with the number, because the label below shows the text and
        // not the number.
        Log::Error("Stored PlayerScore is not a number: \"" + playerScoreStr +
                   "\"; starting from 0");
        PlayerScore = 0;
        playerScoreStr = std::string("0");
    }
    // the stored text as it is; the formatted form comes with the first point scored
    if (Hud* hud = Hud::Current()) hud->ShowScore(false, playerScoreStr);
}

void GameController::LoadBestScore() {
    platform::PreferenceStore& prefs = scene().Prefs();
    std::optional<std::int64_t> best;
    if (prefs.HasKey("PlayerBestScore")) {
        const std::string stored = prefs.GetString("PlayerBestScore", "0");
        best = ParseInt64(stored);
        if (!best)
            Log::Error("Stored PlayerBestScore is not a number: \"" + stored + "\"; ignored");
        if (best && *best > 0) playerBestScoreStr = stored;
    }
    // A missing, unreadable, zero or negative best all count as none. PlayerBestScore is then left
    // untouched, and while it is 0 IncreaseScore does not follow the best.
    if (!best || *best <= 0) {
        if (Hud* hud = Hud::Current()) hud->ShowBestScore(false, {});
        return;
    }
    PlayerBestScore = *best;
    if (Hud* hud = Hud::Current())
        hud->ShowBestScore(true, BestScorePrefix(true) + ConvertScoresToSplitted(PlayerBestScore));
}

void GameController::PlaceFirstBoard() {
    Gameplay& gp = *Gameplay::Instance;
    if (gp.currentPlatform) return;
    gp.currentPlatform = &ObjectPoolManager::SpawnObject(
        gp.platformTemplate, kFirstBoardPosition, glm::quat(1, 0, 0, 0), PoolType::Gameobject);
}

void GameController::SpawnFirstThrowingCube() {
    Gameplay& gp = *Gameplay::Instance;
    platform::PreferenceStore& prefs = scene().Prefs();
    // SaveBoard deletes this key while a game over is on, so the start after a lost game takes the
    // else branch.
    if (prefs.HasKey("CurrentThrowingCube")) {
        const int phase = ReadStoredPhase(prefs, "CurrentThrowingCube", 1);
        gp.SpawnNewCube(phase, true, glm::vec3(0.0f), glm::vec3(0.0f), false, false,
                        kRestoreTargetDuration);
    } else {
        gp.SpawnNewCube(false);
    }
}

int GameController::ChooseRandomScenario() {
    const int count = int(startScenarios.size());
    if (count == 0) return -1;
    std::vector<int> candidates(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) candidates[size_t(i)] = i;
    int r = candidates[size_t(platform::Random::Range(0, count))];
    if (int(recentScenariosList.size()) >= count) {
        // a new cycle draws freely, even the scenario just played
        recentScenariosList.clear();
    } else {
        auto used = [&](int i) {
            return std::find(recentScenariosList.begin(), recentScenariosList.end(), i) !=
                   recentScenariosList.end();
        };
        // An index already played in this cycle leaves the candidates before the next draw. With 3
        // scenarios and 0 and 2 played, drawing 2 leaves {0, 1}, drawing 0 leaves {1}, and 1 is
        // the result. The loop ends because the list is shorter than count here, so at least one
        // index is unused.
        while (used(r)) {
            std::erase(candidates, r);
            r = candidates[size_t(platform::Random::Range(0, int(candidates.size())))];
        }
    }
    recentScenariosList.push_back(r);
    return r;
}

void GameController::RestoreOrStartBoard() {
    Gameplay& gp = *Gameplay::Instance;
    platform::PreferenceStore& prefs = scene().Prefs();
    // The key's presence decides, not its content: a stored list that yields no cubes still counts
    // as a board to restore. SaveBoard removes the key on a game over and while a start scenario
    // is dropping in.
    if (!prefs.HasKey("ActiveCubesList")) {
        const int scenario = ChooseRandomScenario();
        if (scenario >= 0) gp.PlaceStartScenario(*this, scenario);
        return;
    }
    gp.RestoreBoard(ReadBoardText(prefs.GetString("ActiveCubesList", "")), false);
}
