#pragma once

#include <string>

/// What the game tells the interface: the score keeping, the board and the throw report here
/// and the HUD decides how to show it. UIController is the one implementation in the game, so
/// the game's code never includes the interface's.
class Hud {
  public:
    virtual ~Hud();

    /// The score label of a board: the main HUD's, or the alternate HUD's.
    virtual void ShowScore(bool isAltMode, const std::string& text) = 0;
    /// The best-score group with its text; hidden moves the score label up into its place.
    virtual void ShowBestScore(bool shown, const std::string& text) = 0;
    /// The alternate mode's target label.
    virtual void ShowTargetScore(const std::string& text) = 0;
    /// A drag of the throwing cube starts (hint hidden, cancel button shown) or is called off
    /// (cancel button hidden, hint shown again).
    virtual void ShowDragging(bool dragging) = 0;
    /// The throw-cancel button alone: a released cube hides it whether thrown or kept.
    virtual void ShowThrowCancel(bool shown) = 0;
    /// The drag hint alone: shown again when a release keeps the cube.
    virtual void ShowDragHint(bool shown) = 0;
    virtual void OpenInfoPanel() = 0;
    /// Opens the rescue offer with its countdown over the frozen game.
    virtual void StartCountdown() = 0;
    /// Swaps the top HUD for the alternate mode's (true) or the main one's.
    virtual void ChangeTopUI(bool openAltMode) = 0;
    /// Paints the alternate board in the theme of this index.
    virtual void PaintAltBoard(int themeIndex) = 0;
    /// The alternate game passed its target: the win screen opens shortly.
    virtual void ShowAltModeWinScreen() = 0;
    /// A buff cube has been thrown: its cancel mark goes and both buff buttons rest a moment.
    virtual void OnBuffCubeThrown(bool isBomb) = 0;
    /// The buff buttons' count labels and video marks, from the stored stocks.
    virtual void CheckPowerUpsIcons() = 0;
    /// Both buff buttons usable again, no cancel mark: a waiting buff cube went back unused.
    virtual void ResetBuffButtons() = 0;
    /// Opens the milestone screen: 0 a new cube with a prize, 1 without, 2 a checkpoint.
    virtual void ShowNewCubeScreen(int screenType, int phase) = 0;
    /// Picks the next colour theme and paints the background and both boards with it.
    virtual void ChangeGameColors() = 0;

    /// The interface of the current scene; null in a scene built without one.
    static Hud* Current() { return current_; }

  protected:
    /// The interface registers itself while it exists.
    static void Register(Hud* hud);
    static void Unregister(const Hud* hud);

  private:
    static inline Hud* current_ = nullptr;
};
