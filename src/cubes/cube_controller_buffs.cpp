// What a thrown buff cube does: a bomb takes the first settled cube it touches off the board,
// a color cube raises it by one number; either goes off on a side wall, or by itself 1 s after
// the throw. Every explosion uses up one buff of its kind.

#include <algorithm>

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "platform/scene/camera.h"
#include "platform/scene/tweens.h"

using platform::GameObject;
using platform::Task;

namespace {
constexpr double kFuseSeconds = 1.0;
constexpr float kShakeSeconds = 0.3f;
constexpr float kShakeStrength = 1.0f;
constexpr int kShakeVibrato = 20;
}  // namespace

void CubeController::BuffContact(GameObject& other) {
    const bool onBoard = other.CompareTag("Onboard");
    if (!onBoard && !other.CompareTag("Wall")) return;  // the far wall, the ground: flies on
    Gameplay& gp = *Gameplay::Instance;
    CubeController* touched = onBoard ? other.GetComponent<CubeController>() : nullptr;
    if (isColorCube && touched) gp.ColorCubeStart(touched, isAltMode);
    // the color cube's raise makes no sound of its own; every other blast does
    Explode(/*withSound=*/!(isColorCube && touched));
    if (isBombCube && touched) gp.DestroyAndCountCube(touched, true);
    ObjectPoolManager::ReturnObjectToPool(gameObject());
}

void CubeController::Explode(bool withSound) {
    if (auto* trail = Trail()) trail->emitting = false;
    if (withSound)
        if (AudioManager* audio = AudioManager::Instance) audio->PlayBuffUseSound();
    UseUpBuff();
    Gameplay& gp = *Gameplay::Instance;
    const glm::vec3 at = transform().Position();
    if (isBombCube) {
        ObjectPoolManager::SpawnObject(gp.bombExplosionFX, at, glm::quat(1, 0, 0, 0),
                                       PoolType::ParticleSystem);
        scene().effects.Blast(at);
        if (platform::Camera* camera = scene().mainCamera)
            platform::ShakePosition(camera->gameObject(), kShakeSeconds, kShakeStrength,
                                    kShakeVibrato);
    } else {
        ObjectPoolManager::SpawnObject(gp.colorExplosionFX, at + glm::vec3(0.0f, 1.0f, 0.0f),
                                       glm::quat(1, 0, 0, 0), PoolType::ParticleSystem);
        scene().effects.ColorBurst(at);
    }
}

void CubeController::UseUpBuff() {
    platform::PreferenceStore& prefs = scene().Prefs();
    const char* key = isBombCube ? "BombCubeCount" : "ColorCubeCount";
    prefs.SetInt(key, std::max(0, prefs.GetInt(key, 1) - 1));
    if (Hud* hud = Hud::Current()) hud->CheckPowerUpsIcons();
}

Task CubeController::ExplodeBomb() {
    co_await platform::WaitSeconds(kFuseSeconds);
    // a bomb that went off on contact is back in the pool, and this task ended with it
    Explode();
    ObjectPoolManager::ReturnObjectToPool(gameObject());
}

Task CubeController::ExplodeColorCube() {
    co_await platform::WaitSeconds(kFuseSeconds);
    Explode();
    ObjectPoolManager::ReturnObjectToPool(gameObject());
}
