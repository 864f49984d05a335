/*
 * Decides once per run where the read-only files are and hands the paths out by reference. The
 * first getter called runs Locate() through the static in Files(), and later calls reuse that
 * result, so the paths do not change afterwards.
 */
#include "platform/paths/game_files.h"

#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::optional<fs::path> InstalledShareDir(const fs::path& executable) {
    // For /usr/bin/game this gives /usr/share/cube-toss. Both subfolders must exist, or the build
    // paths stay in use.
    const fs::path share = executable.parent_path().parent_path() / "share" / "cube-toss";
    std::error_code ec;
    if (fs::is_directory(share / "data", ec) && fs::is_directory(share / "assets", ec))
        return share.lexically_normal();
    return std::nullopt;
}

namespace {

struct GameFiles {
    std::string data = CUBE_DATA_DIR;
    std::string assets = CUBE_ASSETS_DIR;
    std::string builtAssets = CUBE_BUILT_ASSETS_DIR;
};

GameFiles Locate() {
    GameFiles files;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return files;  // no /proc: the build tree's paths are all we know
    if (const std::optional<fs::path> share = InstalledShareDir(self)) {
        files.data = (*share / "data").string();
        files.assets = (*share / "assets").string();
        // An installed game has a single assets folder, so both asset paths name it.
        files.builtAssets = files.assets;
    }
    return files;
}

const GameFiles& Files() {
    static const GameFiles files = Locate();
    return files;
}

}  // namespace

const std::string& GameDataDir() {
    return Files().data;
}
const std::string& GameAssetsDir() {
    return Files().assets;
}
const std::string& GameBuiltAssetsDir() {
    return Files().builtAssets;
}

}  // namespace platform
