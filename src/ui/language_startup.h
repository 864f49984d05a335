#pragma once

#include <string>

#include "platform/scene/component.h"

/// Reads the translation tables and sets the language the game starts in, when the scene's
/// objects are created: the one the player picked last ("Language"), else the desktop's,
/// else English. Setting it tells every keyed label.
class LanguageStartup : public platform::Component {
  public:
    /// Set in the scene: the tables' file, and the desktop's locale ("tr_TR.UTF-8").
    std::string tablesPath;
    std::string systemLocale;

    void Awake() override;
};
