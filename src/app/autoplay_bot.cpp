#include "app/autoplay_bot.h"

#include <cmath>
#include <cstdio>

#include "app/pointer_routing.h"
#include "app/termination.h"
#include "core/board_text.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/pointer_point.h"
#include "platform/ads/test_ad_network.h"
#include "platform/log/log.h"
#include "platform/scene/camera.h"
#include "ui/interface_canvas.h"
#include "ui/ui_controller.h"

namespace {
constexpr float kAimY = 3.0f;  // where the finger goes down, well inside the throwing area
}  // namespace

int AutoplayBot::Below(int n) {
    return int(rng_() % std::uint64_t(n));  // the tiny bias is of no matter to a bot
}

float AutoplayBot::Between(float lo, float hi) {
    return lo + (hi - lo) * float(double(rng_() >> 11) / double(1ull << 53));
}

// A signal ends the game at once: the frames stop and the throws with them.
void AutoplayBot::Frames(int n) {
    // frame counts are the bot's at 60 Hz: at another rate it waits as long
    const long frames = std::lround(double(n) * platform::kFrameSeconds / frame_);
    for (long i = 0; i < frames && !TerminationRequested(); ++i) input_.Frame(frame_);
}

void AutoplayBot::PointerAt(platform::Input::EventType type, float worldX, float worldY) {
    if (!scene_.mainCamera) return;
    input_.Pointer(type, PointerScreenPoint(scene_, worldX, worldY));
}

// Closes a milestone screen as a player would: the button it shows.
bool AutoplayBot::CloseMilestoneScreen() {
    UIController* ui = UIController::Instance;
    if (!ui || !ui->newCubeScreen || !ui->newCubeScreen->Shown() || !InterfaceCanvas::Instance)
        return false;
    for (const char* name : {"getButton", "continueButton", "okButton"}) {
        platform::Widget* button = ui->newCubePanel->Find(name);
        if (button && button->Shown()) {
            if (input_.Click(*button)) {
                ++milestones_;
                return true;
            }
        }
    }
    return false;
}

// Closes a full-screen ad as a player would: its close button, once it shows.
bool AutoplayBot::CloseAd() {
    platform::ads::TestAdNetwork* ads = platform::ads::TestAdNetwork::Instance;
    if (!ads || !ads->Closable()) return false;
    ads->Overlay().Layout(scene_.screen.width, scene_.screen.height);
    const platform::UiRect r = ads->Overlay().closeButton->ScreenRect();
    const glm::vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    input_.Pointer(platform::Input::EventType::Press, centre);
    input_.Pointer(platform::Input::EventType::Release, centre);
    return true;
}

// Waits until a cube waits to be thrown and nothing keeps the throw locked.
bool AutoplayBot::WaitForThrowingCube(double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += frame_) {
        CloseMilestoneScreen();
        CloseAd();
        const Gameplay* gp = Gameplay::Instance;
        const GameController* gc = GameController::Instance;
        const CubeController* cube =
            gp ? (gp->isAlternateMode ? gp->altModeCurrentCube : gp->currentCube) : nullptr;
        const bool locked = !gp || !gc || gp->isGameOver || gp->isModChanging ||
                            gc->isPlacingStartScenario || gc->isNewCubePanelOn ||
                            gc->isSettingsPanelOn ||
                            (platform::ads::TestAdNetwork::Instance &&
                             platform::ads::TestAdNetwork::Instance->FullScreenAdShowing());
        if (cube && !locked) return true;
        input_.Frame(frame_);
    }
    return false;
}

// Now and then the bot throws a buff cube instead, when it has one in stock.
void AutoplayBot::MaybeTakeBuff() {
    UIController* ui = UIController::Instance;
    if (!ui || Below(12) != 0) return;
    const bool bomb = Below(2) == 0;
    if (scene_.Prefs().GetInt(bomb ? "BombCubeCount" : "ColorCubeCount", 1) <= 0) return;
    platform::Button* button = bomb ? ui->bombCubeButton : ui->colorCubeButton;
    if (!button || !InterfaceCanvas::Instance) return;
    if (input_.Click(*button)) ++(bomb ? bombs_ : colorCubes_);
    Frames(1);
}

// Cubes still listed on the board in use that can never come back to it: fallen past a wall,
// off an end, below the ground. The game takes such cubes out of play; any left is a fault.
int AutoplayBot::CubesOffTheBoard() const {
    const GameController* gc = GameController::Instance;
    // during a game over the lost board's cubes still wait on the board left behind
    if (!gc || !Gameplay::Instance || Gameplay::Instance->isGameOver) return 0;
    const glm::vec3 offset{0.0f, 0.0f, gc->BoardOffset()};
    int off = 0;
    for (const CubeController* c : gc->activeCubesList)
        if (c->gameObject().ActiveInHierarchy() && OffTheBoard(c->transform().Position() - offset))
            ++off;
    return off;
}

nlohmann::json AutoplayBot::Play(int throws, std::ostream* progress) {
    using Type = platform::Input::EventType;
    Frames(10);
    int thrown = 0;
    for (; thrown < throws && !TerminationRequested(); ++thrown) {
        if (!WaitForThrowingCube(15.0)) {
            platform::Log::Warning("Autoplay: no throwing cube appeared; stopping");
            break;
        }
        Frames(20);  // let the new cube grow in
        MaybeTakeBuff();
        Frames(20);
        const Gameplay& gp = *Gameplay::Instance;
        const CubeController* cube = gp.isAlternateMode ? gp.altModeCurrentCube : gp.currentCube;
        if (!cube) continue;
        const int phase = cube->phase;
        const char* kind = cube->isBombCube ? "bomb" : cube->isColorCube ? "color cube" : nullptr;
        const float targetX = Between(-1.9f, 1.9f);
        const float fingerDx = (targetX - cube->transform().Position().x) / 1.7f;
        PointerAt(Type::Press, 0.0f, kAimY);
        Frames(2);
        for (int step = 1; step <= 8; ++step) {
            PointerAt(Type::Move, fingerDx * float(step) / 8.0f, kAimY);
            Frames(1);
        }
        Frames(8);
        PointerAt(Type::Release, fingerDx, kAimY);
        Frames(60);
        offBoard_ = std::max(offBoard_, CubesOffTheBoard());
        if (progress && GameController::Instance) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "Throw %d: a %s to x %+.2f; score %lld, %zu on the board\n", thrown + 1,
                          kind ? kind : GiveEditedNumberText(phase).c_str(), targetX,
                          static_cast<long long>(GameController::Instance->PlayerScore),
                          GameController::Instance->activeCubesList.size());
            *progress << line;
        }
    }
    Frames(90);
    const GameController* gc = GameController::Instance;
    const Gameplay* gp = Gameplay::Instance;
    return {{"throws", thrown},
            {"score", gc ? gc->PlayerScore : 0},
            {"bestScore", gc ? gc->PlayerBestScore : 0},
            {"highestPhase", gp ? gp->currentPhase : 0},
            {"cubesOnBoard", gc ? gc->activeCubesList.size() : 0},
            {"gameOvers", gc ? gc->gameOverCount : 0},
            {"bombsThrown", bombs_},
            {"colorCubesThrown", colorCubes_},
            {"milestoneScreens", milestones_},
            {"mostCubesOffTheBoard", offBoard_},
            {"seconds", scene_.time.unscaledTime}};
}
