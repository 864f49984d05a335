#pragma once

#include "online/leaderboard.h"
#include "online/online_db_manager.h"
#include "platform/scene/scene.h"
#include "ui/ui_controller.h"

/// The leaderboard screen's widgets, hidden, under `root`: the card with its title, the scroll
/// view with the content the rows go into, the hidden row template, the no-internet label and
/// the close button.
void BuildLeaderboardScreen(UIController& ui, platform::Widget& root);

/// Creates the Leaderboard component over the screen BuildLeaderboardScreen made, binds its
/// close button and hands the online manager the screen, the no-internet label and the
/// moment to build the rows.
Leaderboard& CreateLeaderboard(platform::Scene& scene, UIController& ui, OnlineDbManager& online);
