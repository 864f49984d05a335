#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform::net {

/// How long a service asked to be left alone: a 429 or 503 answer's Retry-After, read in its
/// seconds form. A wait above kMaxRetryAfter is shortened to it, so a service that asks for
/// an hour is tried again after ten minutes.
struct RetryAfter {
    static constexpr std::chrono::seconds kMaxRetryAfter{600};

    std::chrono::seconds wait{0};  ///< 0: no wait asked for (or none the game can use)
    std::string problem;           ///< why the header was not taken as it stands, for the log
};

/// Reads a Retry-After header's value. An empty value asks for nothing; an HTTP date, a
/// negative, fractional or otherwise malformed value, or one too large to be meant, is not
/// used (problem says why), and the caller keeps its own pause.
RetryAfter ParseRetryAfter(std::string_view text);

}  // namespace platform::net
