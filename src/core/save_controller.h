#pragma once

#include <cstdint>
#include <optional>

#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// Stores the board of the active mode whenever the app loses focus, is paused or quits, and
/// keeps the stored game in one piece: every frame's changes to the store are written together,
/// and when a frame has moved the score or the phase on, the board and the throwing cube are
/// written with them. However the game ends, a kill included, the next start finds a board, a
/// throwing cube, a score and a phase from the same moment of play.
class SaveController : public platform::Component, public platform::SingleInstance<SaveController> {
  public:
    bool saveInProgress = false;

    /// Saves the alternate board in the alternate mode, else the main board.
    void SaveTheGame();

    void Awake() override { RegisterInstance(this); }
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override {
        if (!focused) SaveOnLeaving();
    }
    void OnApplicationPause(bool paused) override {
        if (paused) SaveOnLeaving();
    }
    void OnApplicationQuit() override { SaveOnLeaving(); }

  private:
    /// What the stored board goes with: when one of these moves on, the board is written.
    struct Moment {
        std::int64_t score, altScore;
        int phase, altPhase, gameOverCount;
        bool operator==(const Moment&) const = default;
    };
    /// The moment of play now; none while the game has not loaded.
    std::optional<Moment> Now() const;
    bool UnderTheLoadingScreen() const;
    void SaveOnLeaving();
    /// Hands the changes gathered since the last call to the store as one write; with `sync`
    /// they go to the disk at once (a save point).
    void WriteChanges(bool sync);

    std::optional<platform::PreferenceStore::Group> changes_;
    std::optional<Moment> stored_;
};
