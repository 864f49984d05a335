/*
 * Puts a best game's replay to the service over HTTP, with a marker file on disk to remember an
 * upload that is still owed. Send writes the marker before the request leaves, and the status of
 * the answer decides whether it is removed, kept or followed by another Send. At start, a marker
 * left behind launches a coroutine that polls for the sign-in and then passes the kept replay
 * through the same Send. Both paths take the user id, secret and data directory from
 * OnlineDbManager, so nothing is uploaded until its registered secret can be loaded.
 */
#include "online/replay_uploader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "online/online_db_manager.h"
#include "platform/log/log.h"
#include "platform/net/device_credentials.h"
#include "platform/net/url_text.h"

using platform::Log;

namespace {

constexpr double kSignInWaitSeconds = 120.0;

// The service's sign-in for this device, when it has one yet.
std::optional<std::string> Secret(const OnlineDbManager& online) {
    if (!online.online || online.userId.empty() || !online.http) return std::nullopt;
    const auto stored = platform::net::DeviceCredentials::Load(online.dataDir, online.userId);
    // a secret the service has not answered a registration for signs nothing in yet
    if (!stored || !stored->registered) return std::nullopt;
    return stored->secret;
}

}  // namespace

// Empty without a manager or data directory; callers test for that before they touch the file.
std::string ReplayUploader::UnsentMark() const {
    const OnlineDbManager* online = OnlineDbManager::Instance;
    return online && !online->dataDir.empty() ? online->dataDir + "/replays/best.unsent" : "";
}

void ReplayUploader::Start() {
    if (Instance != this) return;
    // With the error code, exists() reports a file system error as false instead of throwing.
    std::error_code ec;
    if (!UnsentMark().empty() && std::filesystem::exists(UnsentMark(), ec))
        StartCoroutine(SendUnsentOnceSignedIn());
}

platform::Task ReplayUploader::SendUnsentOnceSignedIn() {
    for (double waited = 0; waited < kSignInWaitSeconds; waited += 1.0) {
        // The instance is looked up again on each pass, since it may appear or go during the wait.
        if (OnlineDbManager::Instance && Secret(*OnlineDbManager::Instance)) break;
        co_await platform::WaitSecondsRealtime(1.0);
    }
    // The loop also ends by timeout, after 120 checks one second apart, so the sign-in is tested
    // once more.
    const OnlineDbManager* online = OnlineDbManager::Instance;
    if (!online || !Secret(*online)) co_return;  // offline this time too: the next start
    std::ifstream in(online->dataDir + "/replays/best.ctr", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing or empty replay file gives no bytes: nothing is sent and the marker stays.
    if (!bytes.empty()) Send(bytes);
}

void ReplayUploader::Send(const std::string& bytes) {
    OnlineDbManager* online = OnlineDbManager::Instance;
    const std::string mark = UnsentMark();
    const std::optional<std::string> secret = online ? Secret(*online) : std::nullopt;
    if (!secret) {
        if (!mark.empty()) std::ofstream(mark) << "the best game's replay waits to be sent\n";
        if (online && online->online)
            Log::Info("Replay: the best game goes up for verification once signed in");
        return;
    }
    platform::net::HttpRequest request;
    request.method = "PUT";
    request.url =
        online->config.service + "/replay/" + platform::net::PercentEncode(online->userId);
    request.headers = {
        {"Authorization", platform::net::DeviceCredentials::Authorization(online->userId, *secret)},
        {"Content-Type", "application/octet-stream"}};
    request.body = bytes;
    // marked until the service has it: a quit meanwhile leaves it for the next start
    if (!mark.empty()) std::ofstream(mark) << "the best game's replay waits to be sent\n";
    // Numbers this upload: if best 1 gets a 503 after best 2 was sent, 1 no longer equals sends_
    // and best 1 is dropped.
    const uint64_t send = ++sends_;
    online->http->Send(std::move(request), [mark, send,
                                            bytes](const platform::net::HttpResponse& r) {
        std::error_code ec;
        // 202 means accepted, not yet verified; the upload itself is done, so the marker can go.
        if (r.status == 202) {
            Log::Info("Replay: the best game went up to be verified");
            if (!mark.empty()) std::filesystem::remove(mark, ec);
        } else if ((r.status == 429 || r.status == 503) && r.retryAfter.count() > 0) {
            // the client holds it back until the service's pause is over
            Log::Info("Replay: the service is busy; the best game goes again in " +
                      std::to_string(r.retryAfter.count()) + " s");
            // The resend is a full Send: it loads the secret again and takes a new number.
            if (Instance && Instance->sends_ == send) Instance->Send(bytes);
        } else if (r.status >= 400 && r.status < 500 && r.status != 401 && r.status != 429) {
            // the service will never take this one (too large, a build it does not verify)
            Log::Warning("Replay: the service refused the best game (" + std::to_string(r.status) +
                         "): " + r.body);
            if (!mark.empty()) std::filesystem::remove(mark, ec);
        } else {
            // Reached by 401, 5xx, a 429 without a pause, and status 0, where the error text
            // stands in for the missing status.
            Log::Warning("Replay: the best game could not be sent (" +
                         (r.status ? std::to_string(r.status) : r.error) + "); it goes next time");
            if (!mark.empty()) std::ofstream(mark) << "the best game's replay waits to be sent\n";
        }
    });
}
