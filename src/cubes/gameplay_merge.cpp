/*
 * Turns two touching cubes into one of the phase the caller gives. MergeCubes takes the pair off
 * its board, updates the record phase and gives sound and haptic feedback, then hands over to
 * SpawnMergedCube, which the color cube also calls directly. That step takes a cube from the pool,
 * scores it, plays the effects, launches it and only then lists it on the board. Short tasks
 * finish the work later: they tag the cube, pulse its size and empty alreadyMergedCubes, the list
 * that keeps one contact from merging twice.
 */
#include <algorithm>

#include "audio/combo_sounds_manager.h"
#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "platform/haptics/haptics.h"
#include "platform/random/random.h"
#include "platform/scene/tweens.h"

using platform::Ease;
using platform::GameObject;
using platform::Random;
using platform::Task;
using platform::WaitSeconds;

namespace {

constexpr float kCloseToLoseZ = 3.8f;  // from the board offset
constexpr float kLaunchForce = 475.0f;
constexpr float kLaunchLift = 6.0f;        // added to the aim before it is normalized again
constexpr float kMainBoardLaunchX = 1.9f;  // merged cubes start this far from the middle at most
constexpr float kFarLaunchZ = 13.6f;       // and no nearer the far wall than this
constexpr glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Dividing by a near-zero length would give NaN or huge values and pass them on to the physics
// body. With a zero result, a target at the cube's own position simply yields a launch straight
// up.
glm::vec3 NormalizeOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len < 0.00001f ? glm::vec3(0.0f) : v / len;
}

bool Contains(const std::vector<CubeController*>& list, const CubeController* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Pulls a merged cube on the main board back to within 1.9 of the middle; whether it moved.
bool ClampLaunchX(GameObject& cube, float spawnX) {
    // The test uses the spawn x, not the cube's current position, and exactly 1.9 on either side
    // counts as inside.
    if (spawnX < -kMainBoardLaunchX)
        platform::MoveX(cube, -kMainBoardLaunchX, 0.0f);
    else if (spawnX > kMainBoardLaunchX)
        platform::MoveX(cube, kMainBoardLaunchX, 0.0f);
    else
        return false;
    return true;
}

}  // namespace

void Gameplay::MergeCubes(int phase, CubeController* cube1, CubeController* cube2,
                          glm::vec3 spawnPos, bool isAltMode) {
    // The second handler of the same contact, or a cube already taken by another merge.
    if (Contains(alreadyMergedCubes, cube1) || Contains(alreadyMergedCubes, cube2)) return;
    // Both cubes are recorded before anything else happens, so a second call for the same pair
    // returns above instead of scoring and spawning again.
    alreadyMergedCubes.push_back(cube1);
    alreadyMergedCubes.push_back(cube2);

    Board board = BoardOf(isAltMode);
    for (CubeController* cube : {cube1, cube2}) {
        std::erase(board.cubes, cube);
        // Tweens are stopped before the return, or they would go on changing an object that
        // already lies in the pool.
        platform::KillTweens(cube->gameObject());
        ObjectPoolManager::ReturnObjectToPool(cube->gameObject());
    }

    // Only a strictly higher phase is a record: with 5 stored, another 5 changes nothing, while a
    // 6 is saved and raises the flag.
    if (board.currentPhase < phase) {
        board.currentPhase = phase;
        board.highestPhaseIsChanging = true;
        scene().Prefs().SetInt(board.keys.phase, phase);
    }
    if (ComboSoundsManager* combos = ComboSoundsManager::Instance)
        combos->PlayComboSound(ComboSoundsManager::ComboIndex(phase));
    CheckForNewCubeScreen(phase);

    // At most one pulse per half second. Merges inside that time stay silent and do not restart
    // the wait, so a long chain still pulses regularly.
    if (!hapticPlayedRecently) {
        hapticPlayedRecently = true;
        platform::Haptics::Play(platform::HapticPulse::Selection);
        StartCoroutine(HapticCooldown());
    }
    SpawnMergedCube(phase, spawnPos, isAltMode);
}

// Callers take the used cubes off the board and update the record phase beforehand; neither is
// done here.
CubeController& Gameplay::SpawnMergedCube(int phase, glm::vec3 spawnPosition, bool isAltMode) {
    Board board = BoardOf(isAltMode);
    const bool isCloseToLose = spawnPosition.z <= BoardOffset() + kCloseToLoseZ;
    // Near the lose line the new cube appears a little further along the board.
    const glm::vec3 spawnPoint =
        isCloseToLose ? spawnPosition + glm::vec3(0, 0, 0.5f) : spawnPosition;

    CubeController& cube = TakeMergedCube(board, phase, spawnPoint, isCloseToLose);
    GameController::Instance->IncreaseScore(phase, isAltMode);
    const glm::vec3 at = cube.transform().Position();
    // A merge shows the phase itself, so phase 4 reads "+4", whereas DestroyAndCountCube shows the
    // cube's formatted number.
    ShowScoreToAdd(std::string("+").append(std::to_string(phase)), at);
    const platform::MaterialRef material = GameController::Instance->MaterialForPhase(phase);
    if (auto* renderer = cube.gameObject().GetComponent<platform::MeshRenderer>())
        renderer->SetSharedMaterial(material);
    PlayMergeEffects(at, material);
    scene().effects.Merge(&cube.gameObject(), at, material ? material->color : glm::vec4(1.0f),
                          GiveEditedNumberText(phase));
    LaunchMergedCube(board, cube, spawnPosition, spawnPoint, isCloseToLose);

    // Listed only after the launch: FindLaunchTarget searches from the newest cube for this same
    // phase and would otherwise pick the new cube as its own target.
    board.cubes.push_back(&cube);
    StartCoroutine(MergedCubeDelayedScaleUp(&cube));
    return cube;
}

// Phase, board flag and number text are written on each use because a pooled cube may still carry
// those of its last one. The phase must be set before LaunchMergedCube, which reads it to find a
// target.
CubeController& Gameplay::TakeMergedCube(const Board& board, int phase, glm::vec3 spawnPoint,
                                         bool isCloseToLose) {
    GameObject& obj =
        ObjectPoolManager::SpawnObject(board.cubeTemplate, spawnPoint, kNoRotation, PoolType::Cube);
    CubeController& cube = *obj.GetComponent<CubeController>();
    cube.AdjustForMergedCubeSpawn(false);
    StartCoroutine(MergedCubeDelayedTagChange(&cube, isCloseToLose));
    cube.phase = phase;
    cube.isAltMode = board.isAltMode;
    cube.SetNumberTexts(GiveEditedNumberText(phase));
    return cube;
}

void Gameplay::ShowScoreToAdd(const std::string& text, glm::vec3 at) {
    GameObject& label = ObjectPoolManager::SpawnObject(
        scoreToAddTemplate, at + glm::vec3(0.0f, 2.0f, 0.0f),
        platform::QuatFromEuler({40.0f, 0.0f, 0.0f}), PoolType::Gameobject);
    // Scale and alpha are reset because an earlier use leaves the label grown and faded out. The
    // fade ends at 1.0 + 0.3 = 1.3 s, ahead of the return to the pool at 2 s.
    label.transform().SetLocalScale(0.0f);
    auto& mesh = *label.GetComponent<platform::TextMesh>();
    mesh.color.a = 1.0f;
    mesh.text = text;
    platform::ScaleTo(label, 0.2f, 0.5f).SetEase(Ease::OutBack).SetUpdateUnscaled();
    platform::FadeText(mesh, 0.0f, 0.3f).SetDelay(1.0f).SetUpdateUnscaled();
    StartCoroutine(ReturnToPoolAfterDelay(&label, 2.0f));
}

void Gameplay::PlayMergeEffects(glm::vec3 at, const platform::MaterialRef& material) {
    GameObject& confetti = ObjectPoolManager::SpawnObject(
        confettiFX, at + glm::vec3(0.0f, 1.0f, 0.0f), kNoRotation, PoolType::ParticleSystem);
    if (auto* ps = confetti.GetComponent<platform::ParticleSystem>()) ps->material = material;

    GameObject& levelUp =
        ObjectPoolManager::SpawnObject(levelUpFX, at, kNoRotation, PoolType::ParticleSystem);
    platform::RotateTo(levelUp, {-90.0f, 0.0f, 0.0f}, 0.0f);
    // White stands in when the phase has no material. The child systems get the same tint as the
    // parent.
    const glm::vec4 color = material ? material->color : glm::vec4(1.0f);
    if (auto* ps = levelUp.GetComponent<platform::ParticleSystem>()) ps->startColor = color;
    for (platform::Transform* child : levelUp.transform().Children())
        if (auto* ps = child->Owner().GetComponent<platform::ParticleSystem>())
            ps->startColor = color;
}

CubeController* Gameplay::FindLaunchTarget(const Board& board, int phase) const {
    // The newest cube of the same number; the list is in order of arrival.
    for (auto it = board.cubes.rbegin(); it != board.cubes.rend(); ++it)
        if ((*it)->gameObject().Exists() && (*it)->phase == phase) return *it;
    return nullptr;
}

// With a target the push is aimed and has a fixed strength; without one it is a random hop up and
// along the board.
void Gameplay::LaunchMergedCube(const Board& board, CubeController& cube, glm::vec3 spawnPosition,
                                glm::vec3 spawnPoint, bool isCloseToLose) {
    GameObject& obj = cube.gameObject();
    // Near the lose line the cube only jumps away from it, never at a target.
    CubeController* target = isCloseToLose ? nullptr : FindLaunchTarget(board, cube.phase);
    if (target) {
        const glm::vec3 toTarget = target->transform().Position() - obj.transform().Position();
        // The lift outweighs the direction. For a target at equal height the sum is 1 across and 6
        // up, length about 6.08, so of the 475 about 469 goes up and 78 towards the target.
        const glm::vec3 aim =
            NormalizeOrZero(NormalizeOrZero(toTarget) + glm::vec3(0, kLaunchLift, 0));
        if (board.clampsLaunchX) ClampLaunchX(obj, spawnPosition.x);
        // The force acts at the difference vector itself, as the launch always has: it gives
        // the chained cube its tumble.
        cube.Body().AddForceAtPosition(aim * kLaunchForce, toTarget);
        return;
    }

    const float offset = BoardOffset();
    // ClampLaunchX does its move inside this condition, so the far limit is applied only to a cube
    // whose x needed no correction. At a board offset of 53 that limit lies at z 66.6.
    if (board.clampsLaunchX && !ClampLaunchX(obj, spawnPosition.x) &&
        spawnPoint.z > offset + kFarLaunchZ)
        platform::MoveZ(obj, offset + kFarLaunchZ, 0.0f);
    glm::vec3 f;
    // This tests the original position, as SpawnMergedCube does, not the shifted one: a merge 3.5
    // from the offset spawns at 4.0, which would no longer count as close.
    if (spawnPosition.z <= offset + kCloseToLoseZ) {
        // straight up and away from the lose line
        f.x = Random::Range(-10.0f, 10.0f);
        f.y = Random::Range(400.0f, 450.0f);
        f.z = Random::Range(200.0f, 250.0f);
    } else {
        f.x = Random::Range(-100.0f, 100.0f);
        f.y = Random::Range(400.0f, 450.0f);
        f.z = Random::Range(100.0f, 220.0f);
    }
    // The force acts 2 below and 1 behind the cube's position, so it can turn the cube as well as
    // lift it.
    const glm::vec3 p = obj.transform().Position();
    cube.Body().AddForceAtPosition(f, {p.x, p.y - 2.0f, p.z - 1.0f});
}

// LoseTrigger::LoseRule ignores cubes without the tag set here. The cube may leave play during the
// wait, hence the check before tagging.
Task Gameplay::MergedCubeDelayedTagChange(CubeController* mergedCube, bool isCloseToLose) {
    // Near the lose line the new cube gets longer to move away before it counts.
    const CubeHandle cube(mergedCube);
    co_await WaitSeconds(isCloseToLose ? 2.0 : 0.2);
    if (cube.Alive()) mergedCube->gameObject().tag = "Onboard";
}

Task Gameplay::MergedCubeDelayedScaleUp(CubeController* mergedCube) {
    const CubeHandle cube(mergedCube);
    // The pulse starts at 0.3 s, peaks at 1.6 after 0.45 s and settles at 1.15 after 0.6 s. The
    // cube can be merged away during the growth, so the callback checks it again.
    co_await WaitSeconds(0.3);
    GameObject& obj = mergedCube->gameObject();
    if (cube.Alive()) {
        // The handle alone fits the callback's own storage: no heap block per merge.
        platform::ScaleTo(obj, 1.6f, 0.15f).OnComplete([cube] {
            if (cube.Alive()) platform::ScaleTo(cube.cube->gameObject(), 1.15f, 0.15f);
        });
    }
    // Runs even if the cube is gone, since the list must be emptied regardless. It drops all
    // entries, including pairs added by later merges.
    alreadyMergedCubes.clear();
}

// Adds up frame times, so the return falls on the first frame at or past the duration; a duration
// of zero returns the object without waiting.
Task Gameplay::ReturnToPoolAfterDelay(GameObject* obj, float duration) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await platform::NextFrame();
        elapsed += scene().time.deltaTime;
    }
    ObjectPoolManager::ReturnObjectToPool(*obj);
}

Task Gameplay::HapticCooldown() {
    co_await WaitSeconds(0.5);
    hapticPlayedRecently = false;
}
