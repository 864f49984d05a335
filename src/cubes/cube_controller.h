#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "cubes/pool_resettable.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_components.h"
#include "platform/scene/render_components.h"
#include "platform/tween/tween.h"

/// The component on every cube, numbered or buff: the player's drag and throw of the
/// throwing cube, the push that keeps resting cubes out of the band in front of the lose line,
/// what a touch does, and the small steps that prepare a cube for its role.
class CubeController : public platform::Component, public PoolResettable {
  public:
    int phase = 1;
    bool isThrowing = false;
    bool isHolding = false;
    bool isAltMode = false;
    bool isBombCube = false;
    bool isColorCube = false;
    platform::GameObject* targetLine = nullptr;
    std::vector<platform::TextMesh*> numberTexts;
    glm::vec3 mouseStartPos{0.0f};

    void AdjustForThrowingCubeSpawn();
    void AdjustForMergedCubeSpawn(bool setScaleZero);
    platform::Task ChangeTagAfterDelay();
    platform::Task UnlockFreeze();
    platform::Task ChangeForceBoolAfterDelay();
    /// Holds the cube where it stands for `realSeconds` (it grows in meanwhile), then lets it
    /// rest there asleep until something touches it.
    platform::Task HoldStill(double realSeconds);
    // Buff cubes (cube_controller_buffs.cpp): they go off 1 s after the throw, or sooner on
    // the first settled cube or side wall they touch.
    platform::Task ExplodeBomb();
    platform::Task ExplodeColorCube();

    /// Sets every face label to `text`.
    void SetNumberTexts(const std::string& text);
    /// Frees the rotation, drops the drag, stops the trail and tags the cube "Onboard".
    void SettleOnBoard();

    platform::Rigidbody& Body() const { return *gameObject().GetComponent<platform::Rigidbody>(); }
    platform::TrailRenderer* Trail() const {
        return gameObject().GetComponent<platform::TrailRenderer>();
    }
    bool ForceAppliedRecently() const { return forceApliedRecently; }

    /// Counts the cube's lives: it changes each time the cube leaves play (given back to the
    /// pool, or its board lost), so a task that waits on a cube can tell that the cube it
    /// meant is gone even when the pool has already handed the object out again.
    unsigned Generation() const { return generation; }
    /// Takes the cube out of play where it lies: untagged, its own tasks stopped, and every
    /// task still waiting on it let go.
    void RetireFromPlay();

    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    /// A pooled cube rests: out of the physics, untagged, neither throwing nor held.
    void OnReturnedToPool() override;

  private:
    bool InputBlocked() const;
    glm::vec3 PointerPoint() const;
    bool HandlePointerPressed();
    bool HandlePointerHeld();
    bool HandlePointerReleased();
    bool HandleAimKeys();
    void Throw();
    void PushOutOfLoseBand();
    void BuffContact(platform::GameObject& other);
    /// One buff of this cube's kind is used: the stored stock goes down by one, not below 0.
    void UseUpBuff();
    /// The blast of a bomb where it is, with the camera's shake, or a color cube's burst.
    void Explode(bool withSound = true);
    void StopDragTween();

    bool forceApliedRecently = false;
    unsigned generation = 0;
    glm::vec3 cubeStartPos{0.0f};
    platform::TweenId dragTween = 0;  // the latest follow of the pointer
};

/// A cube as a waiting task remembers it: the object and the life it was in.
struct CubeHandle {
    CubeController* cube = nullptr;
    unsigned generation = 0;

    explicit CubeHandle(CubeController* c) : cube(c), generation(c ? c->Generation() : 0) {}
    /// The same cube, still in play.
    bool Alive() const {
        return cube && cube->gameObject().Exists() && cube->gameObject().ActiveSelf() &&
               cube->Generation() == generation;
    }
};
