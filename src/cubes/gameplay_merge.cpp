#include <algorithm>

#include "core/game_controller.h"
#include "core/number_format.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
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
constexpr float kMainBoardLaunchX = 1.9f;  // merged cubes start this far from the walls at most
constexpr float kFarLaunchZ = 13.6f;

glm::vec3 NormalizeOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len < 0.00001f ? glm::vec3(0.0f) : v / len;
}

bool Contains(const std::vector<CubeController*>& list, const CubeController* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

void Gameplay::MergeCubes(int phase, CubeController* cube1, CubeController* cube2,
                          glm::vec3 spawnPos, bool isAltMode) {
    // The second handler of the same contact, or a cube already taken by another merge.
    if (Contains(alreadyMergedCubes, cube1) || Contains(alreadyMergedCubes, cube2)) return;
    alreadyMergedCubes.push_back(cube1);
    alreadyMergedCubes.push_back(cube2);

    GameController& gc = *GameController::Instance;
    std::vector<CubeController*>& board =
        isAltMode ? gc.altModeActiveCubesList : gc.activeCubesList;
    for (CubeController* cube : {cube1, cube2}) {
        std::erase(board, cube);
        platform::KillTweens(cube->gameObject());
        ObjectPoolManager::ReturnObjectToPool(cube->gameObject());
    }

    int& highest = isAltMode ? altModeCurrentPhase : currentPhase;
    if (highest < phase) {
        highest = phase;
        highestPhaseIsChanging = true;
        scene().Prefs().SetInt(isAltMode ? "AltModeCurrentPhase" : "CurrentPhase", phase);
    }

    if (!hapticPlayedRecently) {
        hapticPlayedRecently = true;
        StartCoroutine(HapticCooldown());
    }
    SpawnMergedCube(phase, spawnPos, isAltMode);
}

CubeController& Gameplay::SpawnMergedCube(int phase, glm::vec3 s, bool isAltMode) {
    GameController& gc = *GameController::Instance;
    const float offset = gc.BoardOffset();
    const bool isCloseToLose = s.z <= offset + kCloseToLoseZ;
    const glm::vec3 spawnPoint = isCloseToLose ? s + glm::vec3(0.0f, 0.0f, 0.5f) : s;

    GameObject& obj =
        ObjectPoolManager::SpawnObject(isAltMode ? altModeCubeTemplate : cubeTemplate, spawnPoint,
                                       glm::quat(1, 0, 0, 0), PoolType::Cube);
    CubeController& cube = *obj.GetComponent<CubeController>();
    cube.AdjustForMergedCubeSpawn(false);
    StartCoroutine(MergedCubeDelayedTagChange(&cube, isCloseToLose));

    cube.phase = phase;
    cube.isAltMode = isAltMode;
    cube.SetNumberTexts(GiveEditedNumberText(phase));
    gc.IncreaseScore(phase);

    const glm::vec3 at = obj.transform().Position();
    GameObject& label = ObjectPoolManager::SpawnObject(
        scoreToAddTemplate, at + glm::vec3(0.0f, 2.0f, 0.0f),
        platform::QuatFromEuler({40.0f, 0.0f, 0.0f}), PoolType::Gameobject);
    label.transform().SetLocalScale(0.0f);
    auto& labelText = *label.GetComponent<platform::TextMesh>();
    labelText.color.a = 1.0f;
    labelText.text = "+" + std::to_string(phase);
    platform::ScaleTo(label, 0.2f, 0.5f).SetEase(Ease::OutBack).SetUpdateUnscaled();
    platform::FadeText(labelText, 0.0f, 0.3f).SetDelay(1.0f).SetUpdateUnscaled();
    StartCoroutine(ReturnToPoolAfterDelay(&label, 2.0f));

    const platform::MaterialRef material = gc.MaterialForPhase(phase);
    if (auto* renderer = obj.GetComponent<platform::MeshRenderer>())
        renderer->SetSharedMaterial(material);

    GameObject& confetti =
        ObjectPoolManager::SpawnObject(confettiFX, at + glm::vec3(0.0f, 1.0f, 0.0f),
                                       glm::quat(1, 0, 0, 0), PoolType::ParticleSystem);
    if (auto* ps = confetti.GetComponent<platform::ParticleSystem>()) ps->material = material;

    GameObject& levelUp = ObjectPoolManager::SpawnObject(levelUpFX, at, glm::quat(1, 0, 0, 0),
                                                         PoolType::ParticleSystem);
    platform::RotateTo(levelUp, {-90.0f, 0.0f, 0.0f}, 0.0f);
    const glm::vec4 color = material ? material->color : glm::vec4(1.0f);
    if (auto* ps = levelUp.GetComponent<platform::ParticleSystem>()) ps->startColor = color;
    for (platform::Transform* child : levelUp.transform().Children())
        if (auto* ps = child->Owner().GetComponent<platform::ParticleSystem>())
            ps->startColor = color;

    std::vector<CubeController*>& board =
        isAltMode ? gc.altModeActiveCubesList : gc.activeCubesList;
    CubeController* target = nullptr;
    if (!isCloseToLose)
        for (auto it = board.rbegin(); it != board.rend(); ++it)
            if ((*it)->gameObject().Exists() && (*it)->phase == phase) {
                target = *it;
                break;
            }

    auto clampX = [&] {
        if (s.x < -kMainBoardLaunchX)
            platform::MoveX(obj, -kMainBoardLaunchX, 0.0f);
        else if (s.x > kMainBoardLaunchX)
            platform::MoveX(obj, kMainBoardLaunchX, 0.0f);
        else
            return false;
        return true;
    };

    if (target) {
        const glm::vec3 toTarget = target->transform().Position() - obj.transform().Position();
        glm::vec3 d = NormalizeOrZero(toTarget);
        d = NormalizeOrZero(d + glm::vec3(0.0f, 6.0f, 0.0f));
        if (!isAltMode) clampX();
        // The force acts at the difference vector itself, as the launch always has: it gives
        // the chained cube its tumble.
        cube.Body().AddForceAtPosition(d * kLaunchForce, toTarget);
    } else {
        if (!isAltMode && !clampX() && spawnPoint.z > offset + kFarLaunchZ)
            platform::MoveZ(obj, offset + kFarLaunchZ, 0.0f);
        glm::vec3 f;
        if (s.z <= offset + kCloseToLoseZ) {
            f.x = Random::Range(-10.0f, 10.0f);
            f.y = Random::Range(400.0f, 450.0f);
            f.z = Random::Range(200.0f, 250.0f);
        } else {
            f.x = Random::Range(-100.0f, 100.0f);
            f.y = Random::Range(400.0f, 450.0f);
            f.z = Random::Range(100.0f, 220.0f);
        }
        const glm::vec3 p = obj.transform().Position();
        cube.Body().AddForceAtPosition(f, {p.x, p.y - 2.0f, p.z - 1.0f});
    }

    board.push_back(&cube);
    StartCoroutine(MergedCubeDelayedScaleUp(&cube));
    return cube;
}

Task Gameplay::MergedCubeDelayedTagChange(CubeController* mergedCube, bool isCloseToLose) {
    // Near the lose line the new cube gets longer to move away before it counts.
    co_await WaitSeconds(isCloseToLose ? 2.0 : 0.2);
    if (mergedCube->gameObject().Exists()) mergedCube->gameObject().tag = "Onboard";
}

Task Gameplay::MergedCubeDelayedScaleUp(CubeController* mergedCube) {
    co_await WaitSeconds(0.3);
    GameObject& obj = mergedCube->gameObject();
    if (obj.Exists()) {
        platform::ScaleTo(obj, 1.6f, 0.15f).OnComplete([&obj] {
            if (obj.Exists()) platform::ScaleTo(obj, 1.15f, 0.15f);
        });
    }
    alreadyMergedCubes.clear();
}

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
