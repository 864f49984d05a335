#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "router.h"

namespace server {

/// An answer of JSON text: every endpoint's success and error answers take this form.
inline Response Json(int status, const nlohmann::json& value, std::string etag = {}) {
    return {status, value.dump(), "application/json; charset=utf-8", std::move(etag)};
}

/// {"error": text}, the body of every refusal.
inline Response Error(int status, std::string_view text) {
    return Json(status, nlohmann::json{{"error", text}});
}

/// 429 for a client over its rate, with the seconds until it may try again.
inline Response TooMany(int retryAfterSeconds, std::string_view text) {
    Response r = Error(429, text);
    r.retryAfter = retryAfterSeconds;
    return r;
}

}  // namespace server
