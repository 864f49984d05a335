#include "core/board_text.h"
#include "core/game_controller.h"
#include "core/save_controller.h"
#include "cubes/cube_controller.h"
#include "core/text_values.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"
#include "ui/ui_controller.h"

namespace {

std::vector<BoardEntry> BoardEntries(const std::vector<CubeController*>& cubes, float offset) {
    std::vector<BoardEntry> entries;
    for (const CubeController* cube : cubes) {
        if (!cube->gameObject().Exists()) continue;
        const platform::Transform& t = cube->gameObject().transform();
        glm::vec3 p = t.Position();
        p.z -= offset;
        entries.push_back({cube->phase, p, t.EulerAngles()});
    }
    return entries;
}

void SaveBoard(platform::PreferenceStore& prefs, int phase, const char* phaseKey,
               const std::vector<CubeController*>& cubes, const char* listKey,
               const CubeController* throwingCube, const char* throwingKey, float offset) {
    prefs.SetInt(phaseKey, phase);
    // an empty board keeps the list stored before
    if (!cubes.empty()) prefs.SetString(listKey, WriteBoardText(BoardEntries(cubes, offset)));
    if (throwingCube) prefs.SetInt(throwingKey, throwingCube->phase);
    if (SaveController::Instance) SaveController::Instance->saveInProgress = false;
}

}  // namespace

void GameController::SaveTheGame() {
    const Gameplay& gp = *Gameplay::Instance;
    SaveBoard(scene().Prefs(), gp.currentPhase, "CurrentPhase", activeCubesList, "ActiveCubesList",
              gp.currentCube, "CurrentThrowingCube", BoardOffset());
}

void GameController::SaveTheAlternateMode() {
    const Gameplay& gp = *Gameplay::Instance;
    SaveBoard(scene().Prefs(), gp.altModeCurrentPhase, "AltModeCurrentPhase",
              altModeActiveCubesList, "AltModeActiveCubesList", gp.altModeCurrentCube,
              "AltModeCurrentThrowingCube", BoardOffset());
}

namespace {

// A stored score that is not a number (a damaged store) counts as `fallback`, with a log line.
std::int64_t ParseStoredScore(const std::string& key, std::string& text, std::int64_t fallback) {
    if (auto v = ParseInt64(text)) return *v;
    platform::Log::Error("Stored " + key + " is not a number: \"" + text + "\"; using " +
                         std::to_string(fallback));
    text = std::to_string(fallback);
    return fallback;
}

}  // namespace

void GameController::LoadAlternateMode() {
    platform::PreferenceStore& prefs = scene().Prefs();
    if (Gameplay::Instance) Gameplay::Instance->altModeCurrentPhase = prefs.GetInt("AltModeCurrentPhase", 3);

    playerAltModScoreStr = prefs.GetString("PlayerAltModScore", "0");
    PlayerAltModScore = ParseStoredScore("PlayerAltModScore", playerAltModScoreStr, 0);

    playerAltModTargetScoreStr =
        prefs.GetString("PlayerAltModTargetScore", std::to_string(PlayerAltModTargetScore));
    PlayerAltModTargetScore = ParseStoredScore("PlayerAltModTargetScore",
                                               playerAltModTargetScoreStr, PlayerAltModTargetScore);

    if (UIController* ui = UIController::Instance) {
        if (ui->scoreText) ui->scoreText->text = std::to_string(PlayerAltModScore);
        if (ui->targetScoreText)
            ui->targetScoreText->text = TargetScorePrefix() + std::to_string(PlayerAltModTargetScore);
    }
}
