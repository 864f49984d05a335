#include "cubes/lose_trigger.h"

#include "core/hud.h"
#include "cubes/gameplay.h"

platform::BoxCollider* LoseTrigger::Volume() const {
    return gameObject().GetComponent<platform::BoxCollider>();
}

bool LoseTrigger::Armed() const {
    const platform::BoxCollider* volume = Volume();
    return volume && volume->IsActiveAndEnabled();
}

void LoseTrigger::OnEnable() {
    Arm();
}

void LoseTrigger::Arm() {
    if (platform::BoxCollider* volume = Volume()) volume->SetEnabled(true);
}

void LoseTrigger::LoseRule(platform::BoxCollider& other, bool stay) {
    platform::GameObject& cube = other.gameObject();
    if (!cube.CompareTag("Onboard")) return;
    // A cube resting in the line can no longer merge or trip it again.
    if (stay) cube.tag = "Untagged";
    Gameplay& gp = *Gameplay::Instance;
    if (gp.countdownStarted) return;
    // The game over runs on Gameplay, which outlives this board: the sequence gives the board
    // back to the pool, and the tasks of a pooled object end with it.
    if (gp.isAlternateMode)
        gp.StartAltModeGameOver(false);
    else if (gp.TotalFreeRescueDone > 0)
        gp.StartGameOver();
    else if (Hud* hud = Hud::Current())
        hud->StartCountdown();  // the first trip of a game offers a rescue
    else
        gp.StartGameOver();
    // fire once; a board taken from the pool again arms its line again
    if (platform::BoxCollider* volume = Volume()) volume->SetEnabled(false);
}
