#include "cubes/cube_controller.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "core/game_controller.h"
#include "core/hud.h"
#include "core/phase_limits.h"
#include "cubes/gameplay.h"
#include "cubes/pointer_point.h"
#include "platform/haptics/haptics.h"
#include "platform/random/random.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweens.h"

using platform::Ease;
using platform::Task;
using platform::WaitSeconds;

namespace {
constexpr float kDragFactor = 1.7f;
constexpr glm::vec3 kThrowImpulse{0.0f, 0.0f, 20.0f};
// Held aim keys slide the cube across the board (4.12 m) in about a second.
constexpr float kKeyAimSpeed = 4.0f;
constexpr float kThrowingDrag = 0.06f;
// Stored positions have two decimals: a cube lying on another may come back this far above.
constexpr float kRestingGap = 0.02f;
}  // namespace

void CubeController::SetNumberTexts(const std::string& text) {
    for (platform::TextMesh* t : numberTexts) t->text = text;
}

// Ends the flight: the cube may tumble again, and its new tag lets other cubes merge with it.
void CubeController::SettleOnBoard() {
    Body().SetFreezeRotation(false);
    Body().SetDrag(0.0f);
    if (auto* trail = Trail()) trail->emitting = false;
    gameObject().tag = "Onboard";
}

// Sets the cube up to wait for its throw. isThrowing stands for this wait, not for the flight, and
// Throw() clears it. The frozen rotation lasts until the cube settles.
void CubeController::AdjustForThrowingCubeSpawn() {
    platform::Rigidbody& rb = Body();
    rb.SetKinematic(false);
    rb.SetFreezeRotation(true);
    rb.SetDrag(kThrowingDrag);
    if (auto* trail = Trail()) trail->emitting = false;
    if (targetLine) targetLine->SetActive(true);
    transform().SetLocalScale(0.0f);
    gameObject().tag = "Untagged";
    isThrowing = true;
}

// While the new cube is untagged, OnCollisionEnter starts no merge with it from either side.
void CubeController::AdjustForMergedCubeSpawn(bool setScaleZero) {
    platform::Rigidbody& rb = Body();
    rb.SetKinematic(false);
    rb.SetFreezeRotation(false);
    rb.SetDrag(0.0f);
    if (auto* trail = Trail()) trail->emitting = false;
    if (targetLine) targetLine->SetActive(false);
    if (setScaleZero) transform().SetLocalScale(0.0f);
    gameObject().tag = "Untagged";
    isThrowing = false;
}

Task CubeController::ChangeTagAfterDelay() {
    co_await WaitSeconds(0.3);
    SettleOnBoard();
}

// Settles a thrown cube that no hit has settled within 0.7 s. The frozen rotation doubles as the
// sign that it is still unsettled.
Task CubeController::UnlockFreeze() {
    co_await WaitSeconds(0.7);
    // a first hit may have settled the cube already
    if (Body().FreezeRotation()) SettleOnBoard();
}

Task CubeController::ChangeForceBoolAfterDelay() {
    co_await WaitSeconds(3.0);
    forceApliedRecently = false;
}

Task CubeController::HoldStill(double realSeconds) {
    Body().SetKinematic(true);
    co_await platform::WaitSecondsRealtime(realSeconds);
    Body().SetKinematic(false);
    // A cube that lay on something when it was stored rests there again, asleep as it was,
    // until the play reaches it: one propped against a wall or balanced on another's edge
    // would otherwise fall from where it was saved. One stored in flight falls on.
    if (Body().TouchesSolid(kRestingGap)) Body().Sleep();
}

bool CubeController::InputBlocked() const {
    const GameController* gc = GameController::Instance;
    const Gameplay* gp = Gameplay::Instance;
    return (gc && (gc->isNewCubePanelOn || gc->isSettingsPanelOn || gc->isPlacingStartScenario)) ||
           (gp && (gp->isGameOver || gp->isModChanging));
}

glm::vec3 CubeController::PointerPoint() const {
    return PointerWorldPoint(scene(), scene().input.PointerPosition());
}

void CubeController::Update() {
    if (!HandlePointerPressed()) return;
    if (!HandlePointerHeld()) return;
    if (!HandlePointerReleased()) return;
    if (HandleAimKeys()) return;
    PushOutOfLoseBand();
}

// The keyboard and a game controller play too: the aim slides the throwing cube sideways
// within the board's limit, and the throw key throws it from where it is.
bool CubeController::HandleAimKeys() {
    if (!isThrowing || isHolding || InputBlocked()) return false;
    const platform::Input& input = scene().input;
    const float aim = input.AimAxis();
    Hud* hud = Hud::Current();
    if (aim != 0.0f) {
        const float limit = Gameplay::Instance->ActiveBoard().dragLimit;
        glm::vec3 p = transform().Position();
        p.x = std::clamp(p.x + aim * kKeyAimSpeed * scene().time.deltaTime, -limit, limit);
        StopDragTween();
        transform().SetPosition(p);
    }
    if (!input.GetThrowDown()) return aim != 0.0f;
    StopDragTween();
    if (hud) hud->ShowDragHint(false);
    Gameplay::Instance->lastCubeThrownPos = transform().Position().x;
    Throw();
    return true;
}

bool CubeController::HandlePointerPressed() {
    if (!scene().input.GetPointerDown()) return true;
    if (!isThrowing || InputBlocked()) return false;
    const glm::vec3 p = PointerPoint();
    if (p.y < 1.0f || p.y > 6.68f) return false;
    if (p.x < -1.4f && p.y > 5.76f && p.y < 6.68f) return false;  // where the top-left buttons sit
    isHolding = true;
    if (Hud* hud = Hud::Current()) hud->ShowDragging(true);
    mouseStartPos = p;
    cubeStartPos = transform().Position();
    return true;
}

bool CubeController::HandlePointerHeld() {
    if (!scene().input.GetPointer()) return true;
    if (!isThrowing || !isHolding || InputBlocked()) return false;
    const glm::vec3 p = PointerPoint();
    const float limit = Gameplay::Instance->ActiveBoard().dragLimit;
    // Measured from the start of the drag, not from the last frame: a pointer 0.5 to the right
    // puts the cube 0.5 * 1.7 = 0.85 to the right of where it started.
    const float wantedX = cubeStartPos.x + (p.x - mouseStartPos.x) * kDragFactor;
    if (wantedX >= -limit && wantedX <= limit) {
        // One follow at a time: an older one still running would keep pulling x back to
        // where the pointer was a moment ago.
        StopDragTween();
        dragTween = platform::MoveX(gameObject(), wantedX, 0.1f).Id();
    } else {
        // past the wall: stay, and follow again as soon as the pointer comes back
        mouseStartPos = p;
        cubeStartPos = transform().Position();
    }
    return true;
}

bool CubeController::HandlePointerReleased() {
    if (!scene().input.GetPointerUp()) return true;
    if (!isThrowing || !isHolding || InputBlocked()) return false;
    const glm::vec3 p = PointerPoint();
    Hud* hud = Hud::Current();
    if (hud) hud->ShowThrowCancel(false);
    if (Gameplay::Instance) Gameplay::Instance->lastCubeThrownPos = transform().Position().x;
    isHolding = false;
    mouseStartPos = glm::vec3(0.0f);

    // The cancel area in world units; a release here keeps the cube waiting, as isThrowing stays
    // true.
    const bool overCancelButton = p.y > 5.7f && p.y < 7.3f && p.x > 1.5f && p.x < 3.4f;
    if (overCancelButton) {
        if (hud) hud->ShowDragHint(true);
        StopDragTween();  // the slide back owns x from here
        platform::MoveX(gameObject(), 0.0f, 0.2f).SetEase(Ease::InOutQuad);
        return false;
    }
    // The last follow of the pointer runs on while the cube flies, so a quick flick throws
    // from where the finger went, not from where the cube had got to.
    Throw();
    return true;
}

void CubeController::Throw() {
    Gameplay& gp = *Gameplay::Instance;
    Board board = gp.BoardOf(isAltMode);
    isThrowing = false;
    board.throwingCube = nullptr;
    gameObject().tag = "Throwing";
    if (targetLine) targetLine->SetActive(false);
    if (auto* trail = Trail()) trail->emitting = true;
    Body().AddImpulse(kThrowImpulse);
    if (GameController* gc = GameController::Instance) {
        ++gc->throwCount;
        if (!isAltMode) ++gc->throwsThisGame;
    }
    scene().effects.Throw(&gameObject(), transform().Position());

    if (isBombCube || isColorCube) {
        // a buff cube is never on the board list: it goes off on what it touches, or soon
        if (Hud* hud = Hud::Current()) hud->OnBuffCubeThrown(isBombCube);
        StartCoroutine(isBombCube ? ExplodeBomb() : ExplodeColorCube());
    } else {
        board.cubes.push_back(this);
        StartCoroutine(UnlockFreeze());
    }
    platform::Haptics::Play(platform::HapticPulse::MediumImpact);
    if (AudioManager* audio = AudioManager::Instance) audio->PlayThrowCubeSound();
    gp.SpawnNewCubeWithDelay(isAltMode);
}

void CubeController::StopDragTween() {
    scene().Tweens().Kill(dragTween);
    dragTween = 0;
}

// Nudges a cube lying in a narrow band along z, at most once in 3 s. The band moves with the
// board: 3.15 to 4.1 at offset 0, 56.15 to 57.1 at offset 53. The force acts below the cube's
// position, so it tips the cube as well as pushing it.
void CubeController::PushOutOfLoseBand() {
    if (isThrowing || forceApliedRecently) return;
    const float offset = GameController::Instance ? GameController::Instance->BoardOffset() : 0.0f;
    const glm::vec3 pos = transform().Position();
    if (pos.z < offset + 3.15f || pos.z > offset + 4.1f) return;
    const float r = platform::Random::Range(0.0f, 220.0f);
    Body().AddForceAtPosition({0.0f, 0.0f, r}, {pos.x, pos.y - 2.0f, pos.z - 1.0f});
    forceApliedRecently = true;
    StartCoroutine(ChangeForceBoolAfterDelay());
}

void CubeController::OnCollisionEnter(const platform::Collision& collision) {
    if (isBombCube || isColorCube) {
        BuffContact(*collision.other);
        return;
    }
    Gameplay* gp = Gameplay::Instance;
    platform::GameObject& other = *collision.other;
    const bool settledOrFlying =
        gameObject().CompareTag("Onboard") || gameObject().CompareTag("Throwing");
    if (other.CompareTag("Onboard") && settledOrFlying) {
        CubeController* otherCube = other.GetComponent<CubeController>();
        // The highest cubes stay as they are: a merge would make a cube no save could hold.
        if (otherCube && otherCube->phase == phase && phase < kHighestPhase) {
            // Two cubes of phase 3, labelled 8, ask for one of phase 4, labelled 16, at this
            // cube's position.
            if (gp) gp->MergeCubes(phase + 1, this, otherCube, transform().Position(), isAltMode);
            return;
        }
        if (gameObject().CompareTag("Throwing")) {
            if (AudioManager* audio = AudioManager::Instance) audio->PlayCubeHitSound();
            // No match, so the cube settles after a short delay, during which it can still merge
            // with a match it touches.
            StartCoroutine(ChangeTagAfterDelay());
        }
        return;
    }
    if (other.CompareTag("Wall") && gameObject().CompareTag("Throwing")) {
        if (AudioManager* audio = AudioManager::Instance) audio->PlayCubeHitSound();
        // A wall settles the cube at once, without that delay.
        SettleOnBoard();
    }
}

void CubeController::RetireFromPlay() {
    // Coroutines stop first: a settle still pending would tag the cube "Onboard" again and bring
    // it back into merges.
    StopAllCoroutines();
    StopDragTween();
    gameObject().tag = "Untagged";
    isThrowing = false;
    isHolding = false;
    // Raised here and again on the return to the pool, so a number noted earlier no longer matches
    // once the cube has left play.
    ++generation;
}

void CubeController::OnReturnedToPool() {
    ++generation;
    // Keeps physics from moving the pooled cube; both spawn adjustments turn this off again.
    Body().SetKinematic(true);
    isThrowing = false;
    isHolding = false;
    gameObject().tag = "Untagged";
}
