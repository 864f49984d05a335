/*
 * Shows a flag on a row's image, falling back to the default flag's sprite and hiding the image
 * when neither file exists. Answers are cached, so an image installed during the run stays unseen
 * if its path was already checked.
 */
#include "online/leaderboard_flag.h"

#include <filesystem>
#include <map>

#include "online/flag_sprites.h"
#include "platform/log/log.h"

namespace {

// Whether a sprite file is there, looked up once per path and run.
bool SpriteExists(const std::string& path) {
    static std::map<std::string, bool> known;
    static bool warned = false;
    const auto [it, added] = known.try_emplace(path, false);
    if (added) {
        std::error_code ec;
        // The error_code overload makes a failed lookup count as missing instead of throwing.
        it->second = std::filesystem::is_regular_file(path, ec);
        if (!it->second && !warned) {
            warned = true;
            platform::Log::Warning("Flag image missing: " + path + "; rows show no flag");
        }
    }
    return it->second;
}

}  // namespace

void ShowFlag(platform::Image& image, int index) {
    std::string sprite = FlagSprite(index);
    if (!SpriteExists(sprite)) sprite = FlagSprite(kDefaultFlag);
    const bool found = SpriteExists(sprite);
    image.sprite = found ? sprite : std::string();
    image.SetActive(found);
}
