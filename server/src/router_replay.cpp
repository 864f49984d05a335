// The replay endpoints: a player uploads the replay of a new best, anyone fetches the replay
// that proved a player's ranked score, and the service says which builds it verifies.

#include <boost/beast/http/verb.hpp>

#include "json_response.h"
#include "replay_verifier.h"
#include "router.h"
#include "text_rules.h"

namespace server {

using nlohmann::json;
namespace http = boost::beast::http;

Response Router::ReplayBuilds() const {
    json builds = json::array();
    if (s_.replays)
        for (const std::string& b : s_.replays->Builds()) builds.push_back(b);
    return Json(200, json{{"builds", builds}, {"verified", s_.replays != nullptr}});
}

Response Router::Replay(const Request& request, std::string_view rest) const {
    if (!s_.replays) return Error(404, "replays are not verified by this service");
    const size_t slash = rest.find('/');
    const std::string_view rawId = rest.substr(0, slash);
    const std::string_view tail = slash == std::string_view::npos ? "" : rest.substr(slash);
    const auto id = DecodedId(rawId);
    if (!id) return Error(400, "invalid user id");
    const bool get = request.method == http::verb::get || request.method == http::verb::head;

    if (tail == "/status") {
        if (!get) return Error(405, "method not allowed");
        return Json(200, s_.replays->Status(*id));
    }
    if (!tail.empty()) return Error(404, "no such endpoint");
    if (get) {
        const auto bytes = s_.replays->VerifiedReplay(*id);
        if (!bytes) return Error(404, "no verified replay for this player");
        return {200, *bytes, "application/octet-stream", {}};
    }
    if (request.method != http::verb::put) return Error(405, "method not allowed");

    // the record's own owner check: only the device that owns the record uploads its replay
    if (auto refusal = RefuseUnlessOwner(request, *id, "a device uploads only its own replays"))
        return *refusal;
    if (const int wait = s_.writeLimit.SecondsToWait(ClientAddress(request)))
        return TooMany(wait, "too many writes; slow down");
    const ReplayVerifier::Submitted s = s_.replays->Submit(*id, request.body);
    if (s.status != 202) return Error(s.status, s.text);
    return Json(202, json{{"state", "queued"}, {"build", s.build}});
}

}  // namespace server
