#include "core/board_text.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/phase_limits.h"
#include "core/text_values.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "platform/log/log.h"

namespace {

// The entries and the text of the board last saved: a board is saved at every merge, and
// with storage kept from save to save that costs no allocation once warm.
struct SavedBoard {
    std::vector<BoardEntry> entries;
    std::string text;
};

const std::string& BoardText(const std::vector<CubeController*>& cubes, float offset) {
    static SavedBoard saved;
    saved.entries.clear();
    for (const CubeController* cube : cubes) {
        if (!cube->gameObject().Exists()) continue;
        const platform::Transform& t = cube->gameObject().transform();
        glm::vec3 p = t.Position();
        p.z -= offset;
        // what the restore would not take back is not written (a cube falling off this frame)
        if (!OnTheBoard(p)) continue;
        saved.entries.push_back({cube->phase, p, t.EulerAngles()});
    }
    WriteBoardText(saved.entries, saved.text);
    return saved.text;
}

void SaveBoard(platform::PreferenceStore& prefs, const Board& board, float offset) {
    prefs.SetInt(board.keys.phase, board.currentPhase);
    if (Gameplay::Instance->GameOverIsOn(board.isAltMode)) {
        // The game is lost and its board is being swapped for a fresh one: what is left of it
        // must not come back. The next start begins a new game.
        prefs.DeleteKey(board.keys.cubes);
        prefs.DeleteKey(board.keys.throwingCube);
        return;
    }
    const Gameplay& gp = *Gameplay::Instance;
    if (!board.isAltMode && gp.StartScenarioDropping()) {
        // Cubes still dropping in are no board to come back to, half of it in mid-air: the
        // next start drops a fresh layout.
        prefs.DeleteKey(board.keys.cubes);
    } else if (board.isAltMode && gp.AltModeRestorePending()) {
        // the stored alternate board is not back yet: it stays as it is
    } else if (!board.cubes.empty() || board.isAltMode) {
        // An empty main board keeps the list stored before; an empty alternate board is
        // stored, so that a board cleared by a bomb does not come back on the next visit.
        prefs.SetString(board.keys.cubes, BoardText(board.cubes, offset));
    }
    // a waiting buff cube is never saved: the stored throwing cube stays the last numbered one
    if (const CubeController* cube = board.throwingCube;
        cube && !cube->isBombCube && !cube->isColorCube)
        prefs.SetInt(board.keys.throwingCube, cube->phase);
}

// A stored score that is not a number (a damaged store) counts as `fallback`, with a log line.
std::int64_t ParseStoredScore(const std::string& key, std::string& text, std::int64_t fallback) {
    if (auto v = ParseInt64(text)) return *v;
    platform::Log::Error("Stored " + key + " is not a number: \"" + text + "\"; using " +
                         std::to_string(fallback));
    text = std::to_string(fallback);
    return fallback;
}

}  // namespace

void GameController::SaveTheGame() {
    SaveBoard(scene().Prefs(), Gameplay::Instance->BoardOf(false), BoardOffset());
}

void GameController::SaveTheAlternateMode() {
    SaveBoard(scene().Prefs(), Gameplay::Instance->BoardOf(true), BoardOffset());
}

void GameController::LoadAlternateMode() {
    platform::PreferenceStore& prefs = scene().Prefs();
    Board board = Gameplay::Instance->BoardOf(true);
    board.currentPhase = ReadStoredPhase(prefs, board.keys.phase, 3);

    playerAltModScoreStr = prefs.GetString(board.keys.score, "0");
    PlayerAltModScore = ParseStoredScore(board.keys.score, playerAltModScoreStr, 0);

    playerAltModTargetScoreStr =
        prefs.GetString("PlayerAltModTargetScore", std::to_string(PlayerAltModTargetScore));
    PlayerAltModTargetScore = ParseStoredScore("PlayerAltModTargetScore",
                                               playerAltModTargetScoreStr, PlayerAltModTargetScore);

    // plain digits until the next point scored writes the formatted score
    Hud* hud = Hud::Current();
    if (hud) hud->ShowScore(true, std::to_string(PlayerAltModScore));
    if (hud) hud->ShowTargetScore(TargetScorePrefix() + std::to_string(PlayerAltModTargetScore));
}
