#include "core/board_text.h"
#include "core/game_controller.h"
#include "core/save_controller.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"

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
