// The milestone screen: a new record cube, with or without a buff prize, or a checkpoint that
// takes the smallest number out of the game. It freezes the game while it is open.

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"
#include "platform/scene/tweens.h"
#include "platform/services/remote_config.h"
#include "services/ad_controller.h"
#include "ui/ui_controller.h"

using platform::Task;

namespace {

// Screen types as CheckForNewCubePanel passes them: 0 with a prize, 1 without, 2 for a checkpoint.
constexpr int kCheckpoint = 2;
constexpr int kWithPrize = 0;
constexpr double kLockReleaseSeconds = 0.2;
// The card's final scale, not a passing peak: OutBack overshoots it and settles back on it.
constexpr float kPopScale = 1.1f;
constexpr float kPopSeconds = 0.3f;
constexpr float kNativeSpriteSize = 256.0f;  // the prize pictures' own size

struct ErasenTexts {
    const char *p1, *p2, *p3, *p4;
};

// The pieces of the checkpoint's message around the two numbers, by interface language.
ErasenTexts ErasenTextsFor(const std::string& language) {
    if (language == "Turkish")
        return {"Tüm ", "'ler ", " oldu. Oyunda artık ", " numaralı küp kalmadı"};
    if (language == "Spanish")
        return {"Todos los ", " son ahora ", ". No hay más cubos número ", " en el juego"};
    if (language == "Portuguese")
        return {"Todos os ", " são agora ", ". Não há mais cubos número ", " no jogo"};
    if (language == "Korean")
        return {"이제 ", "는 모두 ", "입니다. 게임에서 더 이상 숫자 ", " 큐브가 없습니다."};
    if (language == "Japanese")
        return {"すべての", "が", "になり、ゲームに", "番のキューブはなくなった。"};
    return {"All ", "'s are now ", ". There are no more number ", " cubes in the game"};
}

// Wraps the index both ways. With 10 materials, 12 gives 2 and -1 gives 9, where a plain remainder
// would stay negative. An empty list gives white.
glm::vec4 MaterialColor(int index) {
    const GameController& gc = *GameController::Instance;
    if (gc.cubeMaterialsList.empty()) return glm::vec4(1.0f);
    const int n = int(gc.cubeMaterialsList.size());
    return gc.cubeMaterialsList[size_t((index % n + n) % n)]->color;
}

}  // namespace

// The number taken out appears twice. In English, "2" and "4" give "All 2's are now 4. There are
// no more number 2 cubes in the game".
std::string UIController::LocalizeErasenCubeMsgText(const std::string& a,
                                                    const std::string& b) const {
    const ErasenTexts t = ErasenTextsFor(GameController::InterfaceLanguage());
    return t.p1 + a + t.p2 + b + t.p3 + a + t.p4;
}

// Ordinary screens are dropped while the cooldown runs; a checkpoint opens regardless and starts
// no cooldown of its own. The configured value is in minutes, so 2 becomes 120 seconds, and 0
// starts none.
void UIController::ShowNewCubeScreen(int screenType, int Phase) {
    if (screenType != kCheckpoint && !isCooldownOver) return;
    const double v = platform::RemoteConfig::GetDouble("newCubeCooldown");
    platform::Log::Info("New Cube Cooldown Remote config: " +
                        platform::RemoteConfig::GetString("newCubeCooldown"));
    if (screenType != kCheckpoint && v > 0.0) StartNewCubeScreenCooldown(float(v * 60.0));

    if (!newCubeScreen) return;
    screens.Open(*newCubeScreen);  // freezes the game and locks the throw
    scene().effects.MilestoneOpened();
    if (AudioManager* audio = AudioManager::Instance) audio->PlaySpecialCombosSound();
    if (Gameplay::Instance) Gameplay::Instance->ResetThrowingCube();
    newCubePanel->localScale = {0.0f, 0.0f};
    newCubeNumberText->text = GiveEditedNumberText(Phase);
    if (newCubeTile) newCubeTile->color = MaterialColor(Phase - 1);

    // An even counter shows the first picture, an odd one the second. GrantMilestonePrize uses the
    // same parity, so the two must change together. A list that is not empty needs at least two
    // pictures.
    const std::string& prize =
        prizeSprites.empty() ? std::string() : prizeSprites[size_t(prizeCounter % 2)];
    const bool checkpoint = screenType == kCheckpoint;
    checkpointPanel->SetActive(checkpoint);
    withPrizePanel->SetActive(!checkpoint);
    prizeMiddlePanel->SetActive(screenType == kWithPrize);
    messageMiddlePanel->SetActive(screenType != kWithPrize && !checkpoint);
    if (screenType == kWithPrize) {
        prizeImage->sprite = prize;
        prizeImage->sizeDelta = {kNativeSpriteSize, kNativeSpriteSize};
    }
    if (checkpoint) {
        // During the cooldown a checkpoint hides the prize picture and places its message
        // differently.
        checkpointPrizeParent->SetActive(isCooldownOver);
        if (isCooldownOver) checkpointPrizeImage->sprite = prize;
        checkpointMsgText->anchoredPosition = {0.0f, isCooldownOver ? -183.0f : -214.0f};
        // At phase 12 these are phases 1 and 2, at phase 13 phases 2 and 3. The colours below use
        // one less, because materials count from 0.
        const std::string a = GiveEditedNumberText(Phase - 11);
        const std::string b = GiveEditedNumberText(Phase - 10);
        // Stored for ChangeEliminatedCubes, which raises the cubes of this phase by one when the
        // checkpoint is confirmed.
        scene().Prefs().SetInt("ErasenPhase", Phase - 11);
        firstCubeImage->color = MaterialColor(Phase - 12);
        secondCubeImage->color = MaterialColor(Phase - 11);
        firstCubeNumberText->text = a;
        secondCubeNumberText->text = b;
        checkpointMsgText->text = LocalizeErasenCubeMsgText(a, b);
    }

    // The tween runs on unscaled time because the open screen freezes the game; on scaled time the
    // card would stay at size zero.
    Panel* card = newCubePanel;
    platform::TweenFloat(card, 0.0f, kPopScale, kPopSeconds,
                         [card](float s) {
                             card->localScale = {s, s};
                         })
        .SetEase(platform::Ease::OutBack)
        .SetUpdateUnscaled();
}

void UIController::CloseNewCubeScreen() {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayButtonClickSound();
    // the throw stays locked a moment longer, so the closing tap throws nothing
    if (newCubeScreen) screens.Close(*newCubeScreen, /*releaseLock=*/false);
    StartCoroutine(ChangePanelBoolAfterDelay());
}

void UIController::OnContinueButtonPressed() {
    CloseNewCubeScreen();
    if (AdController::Instance) AdController::Instance->ShowInterstitial();
}

void UIController::OnGetButtonPressed() {
    CloseNewCubeScreen();
    GrantMilestonePrize();
    if (AdController::Instance) AdController::Instance->ShowInterstitial();
}

// The cubes are raised here, on confirming, not when the screen opens. ChangeEliminatedCubes
// covers the active board's cubes and its throwing cube, buff cubes excepted.
void UIController::OnOkeyButtonPressed() {
    CloseNewCubeScreen();
    GrantMilestonePrize();  // whether or not its picture was shown
    if (GameController::Instance) GameController::Instance->ChangeEliminatedCubes();
    if (AdController::Instance) AdController::Instance->ShowInterstitial();
}

// Prizes alternate: colour cube on an even counter, bomb on an odd one. A stock never stored
// counts as 1, so the first prize stores 2. The counter moves on only after the choice, so the
// next screen shows the next prize.
void UIController::GrantMilestonePrize() {
    const bool bomb = prizeCounter % 2 == 1;
    const char* key = bomb ? "BombCubeCount" : "ColorCubeCount";
    platform::PreferenceStore& prefs = scene().Prefs();
    const int stock = prefs.GetInt(key, 1) + 1;
    prefs.SetInt(key, stock);
    if (Label* count = bomb ? bombCubeNumberText : colorCubeNumberText)
        count->text = std::to_string(stock);
    prizeCounter += 1;
    CheckPowerUpsIcons();
}

// The second half of CloseNewCubeScreen: it clears the panel flag 0.2 s after the screen has
// closed.
Task UIController::ChangePanelBoolAfterDelay() {
    co_await platform::WaitSeconds(kLockReleaseSeconds);
    if (GameController::Instance) GameController::Instance->isNewCubePanelOn = false;
}
