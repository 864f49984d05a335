// A top-ten row opens the best game of its player: the replay that proved the ranked score,
// fetched from the service and played for the player to watch.

#include <filesystem>
#include <fstream>

#include "online/leaderboard.h"
#include "online/online_db_manager.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/net/url_text.h"

void Leaderboard::WatchBestGame(const std::string& userId) {
    OnlineDbManager* online = OnlineDbManager::Instance;
    if (!online || !online->online || !online->http || online->dataDir.empty()) {
        platform::Log::Info("Leaderboard: best games can be watched only online");
        return;
    }
    const std::string path = online->dataDir + "/replays/watching.ctr";
    platform::net::HttpRequest request;
    request.url = online->config.service + "/replay/" + platform::net::PercentEncode(userId);
    online->http->Send(std::move(request), [path](const platform::net::HttpResponse& r) {
        if (r.status != 200 || r.body.empty()) {
            platform::Log::Info("Leaderboard: no verified best game to watch (" +
                                (r.status ? std::to_string(r.status) : r.error) + ")");
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << r.body;
        platform::Device::WatchReplay(path);
    });
}
