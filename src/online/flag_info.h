#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "online/flag_sprites.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

class FlagDecider;

/// The template of a flag list entry, set in the scene: makes one entry under the container, a
/// button named `name` that holds an Image named "FlagImage" and a Label named "FlagText".
using FlagEntryTemplate =
    std::function<platform::Button&(platform::Widget& container, const std::string& name)>;

/// One entry of the flag list: a button showing a flag and its country's name.
class FlagInfo {
  public:
    std::int32_t FlagNumber = kDefaultFlag;
    platform::Image* FlagImage = nullptr;
    platform::Label* FlagText = nullptr;
    std::string CountryName;
    FlagDecider* FlagController = nullptr;
    /// The entry itself: shown or hidden, and placed, by the list's layout.
    platform::Button* entry = nullptr;

    /// The entry's button: this becomes the player's flag, and the list closes.
    void ChangeFlag();
};
