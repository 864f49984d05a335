/*
 * Turns a flag index into the path of its image, so 58 ends in "sprites/flags/058.png".
 */
#include "online/flag_sprites.h"

#include <cstdio>

#include "platform/paths/game_files.h"

std::string FlagSprite(int index) {
    if (index < 0 || index >= kFlagCount) index = kDefaultFlag;
    char name[16];
    std::snprintf(name, sizeof name, "%03d.png", index);
    return platform::GameBuiltAssetsDir() + "/sprites/flags/" + name;
}
