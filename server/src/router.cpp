/*
 * Turns one HTTP request into one response, choosing the endpoint by path and turning a thrown
 * store error into a 503. Handle wraps Dispatch, which tries the record tree first and then the
 * fixed endpoints. Tree proves ownership, applies the rate limit, then reads or updates one
 * record; its ETags come from the value as the client sees it, so a tag from a read can guard a
 * later write. Register creates the id and secret that RefuseUnlessOwner checks afterwards. Work
 * that counts against a limit is keyed by ClientAddress.
 */
#include "router.h"

#include <boost/asio/ip/address.hpp>

#include "device_auth.h"
#include "json_response.h"
#include "server_log.h"
#include "text_rules.h"
#include "tree_path.h"
#include "verified_score.h"

namespace server {

using nlohmann::json;
namespace http = boost::beast::http;

namespace {

// The tag depends on the value alone: dump() writes object keys in sorted order, so two equal
// values get the same tag however their members were sent. The quotes are part of the result, and
// comparisons go through Unquoted.
std::string TagOf(const json& value) {
    return '"' + ContentTag(value.dump()) + '"';
}

// substr clamps the length, so a text shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// The deepest nesting of arrays and objects in text, counted outside strings; stops counting
/// past limit so a hostile body costs one pass.
int NestingDepth(std::string_view text, int limit) {
    // For [[1],{"a":"]"}] the result is 2, because the bracket inside the string is skipped. With
    // limit 32, a body of 1000 opening brackets returns 33 at the 33rd.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Strips the quotes only when both are there; a bare tag or a single quote mark comes back
// unchanged. The result is a view into the argument, which must outlive it.
std::string_view Unquoted(std::string_view tag) {
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"')
        return tag.substr(1, tag.size() - 2);
    return tag;
}

}  // namespace

Response Router::Handle(const Request& request) const {
    try {
        return Dispatch(request);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets a fixed message.
        LogLine("store", e.what());
        return Error(503, "the store failed; try again");
    }
}

// Judged by method alone, before any routing, so a POST to an unknown path counts as waiting too.
bool Router::Waits(const Request& request) {
    const auto m = request.method;
    return m == http::verb::put || m == http::verb::patch || m == http::verb::delete_ ||
           m == http::verb::post;
}

Response Router::Dispatch(const Request& request) const {
    const std::string_view path = PathOnly(request.target);
    // The parse has three outcomes: a malformed tree path is answered with 400, a good one goes to
    // Tree, and anything else falls through to the endpoints below.
    auto tree = ParseTreePath(request.target);
    if (auto* bad = std::get_if<BadTreePath>(&tree)) return Error(400, bad->problem);
    if (auto* treePath = std::get_if<TreePath>(&tree)) return Tree(request, *treePath);

    const bool get = request.method == http::verb::get || request.method == http::verb::head;
    if (path == "/healthz") {
        if (!get) return Error(405, "method not allowed");
        if (!s_.store.Healthy()) return Error(503, "the store does not answer");
        return {200, "ok\n", "text/plain; charset=utf-8", {}};
    }
    if (path == "/config") {
        if (!get) return Error(405, "method not allowed");
        return {200, *s_.config.Body(), "application/json; charset=utf-8", {}};
    }
    if (path == "/ip") {
        if (!get) return Error(405, "method not allowed");
        return Ip(request);
    }
    if (StartsWith(path, "/geo/")) {
        if (!get) return Error(405, "method not allowed");
        return Geo(path.substr(5));
    }
    if (StartsWith(path, "/getUserRankV2/")) {
        if (!get) return Error(405, "method not allowed");
        // A wait of 0 lets the request through; any other value is the number of seconds handed to
        // TooMany.
        if (const int wait = s_.readLimit.SecondsToWait(ClientAddress(request)))
            return TooMany(wait, "too many reads; slow down");
        // The numbers given to substr here and below are the lengths of the matched prefixes, 15
        // for this one, and must change with them.
        return Leaderboard(path.substr(15));
    }
    if (StartsWith(path, "/replay/")) return Replay(request, path.substr(8));
    if (path == "/replay-builds") return ReplayBuilds();
    if (StartsWith(path, "/register/")) {
        if (request.method != http::verb::post) return Error(405, "method not allowed");
        return Register(request, path.substr(10));
    }
    return Error(404, "no such endpoint");
}

Response Router::Tree(const Request& request, TreePath& path) const {
    const auto method = request.method;
    const bool read = method == http::verb::get || method == http::verb::head;
    // For a read, kind keeps this value and is not used.
    WriteKind kind = WriteKind::Put;
    if (method == http::verb::patch)
        kind = WriteKind::Patch;
    else if (method == http::verb::delete_)
        kind = WriteKind::Delete;
    else if (method != http::verb::put && !read)
        return Error(405, "method not allowed");

    // Outside the users root, or at the root itself, owner stays empty, and RefuseUnlessOwner
    // answers an empty owner with 403 even when the proof is good.
    const bool inUsers = path.segments.size() >= 2 && path.segments[0] == kUsersRoot;
    const std::string owner = inUsers ? path.segments[1] : std::string();
    if (auto refusal = RefuseUnlessOwner(request, owner)) return *refusal;

    // With the segments users root, "a", "score", "x", the owner is "a", the field is "score" and
    // the last flag is true because the path goes below the field.
    RecordPlace place{owner, std::nullopt, path.segments.size() > 3};
    if (path.segments.size() >= 3) place.field = path.segments[2];

    if (read) {
        if (const int wait = s_.readLimit.SecondsToWait(ClientAddress(request)))
            return TooMany(wait, "too many reads; slow down");
        json value = ReadPlace(WithoutVerifiedScore(s_.store.Record(owner)), place);
        // The tag is taken before a shallow read replaces the members with true, so {"a":{"b":1}}
        // is sent as {"a":true} but carries the tag of the full value, the one a conditional write
        // compares with.
        const std::string etag = TagOf(value);
        if (path.shallow && value.is_object())
            for (auto& [key, item] : value.items()) item = true;
        return Json(200, value, etag);
    }

    if (const int wait = s_.writeLimit.SecondsToWait(ClientAddress(request)))
        return TooMany(wait, "too many writes; slow down");
    json value;
    if (kind != WriteKind::Delete) {
        // Depth is checked before parsing because dump(), used later for tags and answers,
        // recurses once per level.
        if (NestingDepth(request.body, kMaxJsonDepth) > kMaxJsonDepth)
            return Error(400, "the body is nested too deeply");
        // Parsing with exceptions off gives a discarded value for bad input; a thrown error would
        // reach Handle and be answered as a store failure.
        value = json::parse(request.body, nullptr, false);
        if (value.is_discarded()) return Error(400, "the body is not valid JSON in UTF-8");
    }

    const std::string ifMatch(Unquoted(request.ifMatch));
    std::string currentTag;
    WriteResult result =
        s_.store.Update(owner, [&](const std::optional<json>& stored) -> WriteResult {
            return KeepVerifiedScore(
                stored, [&](const std::optional<json>& current) -> WriteResult {
                    // The tag is compared inside the update callback, with the record handed to
                    // it, rather than with a copy read earlier. An empty ifMatch makes the write
                    // unconditional.
                    if (!ifMatch.empty()) {
                        currentTag = TagOf(ReadPlace(current, place));
                        if (Unquoted(currentTag) != ifMatch)
                            return {std::nullopt, 412, "the node has changed since that ETag"};
                    }
                    return ApplyWrite(current, place, kind, value, s_.nowMs());
                });
        });
    if (result.errorStatus) {
        Response r = Error(result.errorStatus, result.error);
        // currentTag was filled by the callback; sending it with the 412 tells the client which
        // version its write lost to.
        if (result.errorStatus == 412) r.etag = currentTag;
        return r;
    }
    // The answer is read back from the resulting record with the verified score removed, as a read
    // does, so its tag can serve as the next If-Match.
    json written = ReadPlace(WithoutVerifiedScore(std::move(result.record)), place);
    std::string etag = TagOf(written);
    return Json(200, written, std::move(etag));
}

std::optional<Response> Router::RefuseUnlessOwner(const Request& request,
                                                  const std::string& ownerId,
                                                  std::string_view otherDevice) const {
    const auto proof = ParseAuthorization(request.authorization);
    if (!proof) return Error(401, "sign in with the device's id and secret");
    // An unknown id and a wrong secret get the same 401. Ownership is looked at only after the
    // secret matches, so a 403 goes only to a device that has proved its id.
    const auto hash = s_.store.SecretHash(proof->id);
    if (!hash || !SecretMatches(proof->secret, *hash))
        return Error(401, "the device's id and secret do not match");
    if (ownerId.empty() || proof->id != ownerId) return Error(403, otherDevice);
    return std::nullopt;
}

// A device that brings its own secret may repeat its registration as often as it likes (an
// answer lost on the way, a restart on either side): the same secret gets the same answer,
// and only that secret. Without one the server makes the secret and hands it out once.
Response Router::Register(const Request& request, std::string_view rawId) const {
    const auto id = DecodedId(rawId);
    if (!id) return Error(400, "invalid device id");
    if (const int wait = s_.writeLimit.SecondsToWait(ClientAddress(request)))
        return TooMany(wait, "too many writes; slow down");
    if (request.authorization.empty()) {
        const std::string secret = NewSecret();
        // The store is given the hash, so this answer is the one place the made secret appears.
        // Repeating the call without a secret is refused with 403 once the id is taken.
        if (!s_.store.Register(*id, HashSecret(secret)))
            return Error(403, "this id is registered to another device");
        return Json(201, json{{"userId", *id}, {"secret", secret}});
    }
    const auto proof = ParseAuthorization(request.authorization);
    // The id in the header must equal the one in the path, or a device could register an id other
    // than the one it signs for.
    if (!proof || proof->id != *id) return Error(401, "sign in with the device's id and secret");
    if (!IsDeviceSecret(proof->secret))
        return Error(400, "a device secret is 64 hexadecimal digits (256 bits)");
    if (!s_.store.Register(*id, HashSecret(proof->secret))) {
        // A refused registration may be a repeat: if the stored hash matches the secret sent, the
        // answer is the same 201 as the first time.
        const auto hash = s_.store.SecretHash(*id);
        if (!hash || !SecretMatches(proof->secret, *hash))
            return Error(403, "this id is registered to another device");
    }
    return Json(201, json{{"userId", *id}});
}

Response Router::Leaderboard(std::string_view rawId) const {
    const auto id = DecodedId(rawId);
    if (!id) return Error(400, "invalid user id");
    const Standing standing = s_.store.Leaderboard(*id);
    // The bytes json{{"index", i}, {"userList", rows}}.dump() would give, from the rows' text.
    const std::string index = std::to_string(standing.index);
    Response r{200, {}, "application/json; charset=utf-8", {}};
    // The fixed text is 9 + 13 + 2 = 24 bytes: the opening up to the index, the middle up to the
    // bracket, and the closing pair.
    r.body.reserve(24 + index.size() + standing.top->size() + standing.near.size());
    r.body.append("{\"index\":").append(index).append(",\"userList\":[").append(*standing.top);
    // Both halves are row texts without a comma at the ends, so one is added only when neither is
    // empty; otherwise the array would not be valid JSON.
    if (!standing.top->empty() && !standing.near.empty()) r.body += ',';
    r.body.append(standing.near).append("]}");
    return r;
}

Response Router::Geo(std::string_view rest) const {
    // "<ip>/json/" or "<ip>/json"
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return Error(404, "no such endpoint");
    const std::string_view tail = rest.substr(slash);
    if (tail != "/json/" && tail != "/json") return Error(404, "no such endpoint");
    // The address is decoded after the split, so an encoded slash cannot move the boundary between
    // address and tail.
    const auto address = PercentDecode(rest.substr(0, slash));
    if (!address) return Error(400, "not an IP address");
    const GeoIp::Answer answer = s_.geo.Lookup(*address);
    if (answer.status == GeoIp::Status::Malformed) return Error(400, "not an IP address");
    // A well-formed address with no known country is a 200 with an empty object, not an error.
    if (answer.status == GeoIp::Status::Unknown) return Json(200, json::object());
    return Json(200, json{{"country_code", answer.country}});
}

std::string Router::ClientAddress(const Request& request) const {
    if (!s_.trustProxy || request.forwardedFor.empty()) return request.peer;
    // Our proxy appends the address it saw: the last entry is the one to believe.
    std::string_view list = request.forwardedFor;
    const size_t comma = list.rfind(',');
    // With "a, b" this leaves " b", trimmed to "b" below; without a comma the whole header is the
    // entry.
    std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    boost::system::error_code error;
    const auto parsed = boost::asio::ip::make_address(std::string(last), error);
    // Printing the parsed address gives one spelling per address, so an IPv6 client cannot count
    // as several under the rate limits. An entry that does not parse falls back to the peer.
    return error ? request.peer : parsed.to_string();
}

Response Router::Ip(const Request& request) const {
    return {200, ClientAddress(request), "text/plain; charset=utf-8", {}};
}

}  // namespace server
