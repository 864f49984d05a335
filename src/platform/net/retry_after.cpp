/*
 * Turns the text of a Retry-After header into a wait in seconds plus, when the value is not taken
 * as it stands, a reason for the log. The text is trimmed, then sorted out by shape (empty, date,
 * negative) before its digits are read one by one. Each refusal returns early with the wait still
 * 0.
 */
#include "platform/net/retry_after.h"

#include <cctype>

namespace platform::net {

namespace {

// Beyond a day the number is taken for a fault, not a wish.
constexpr long long kLargestMeant = 24 * 60 * 60;

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "Sun, 06 Nov 1994 08:49:37 GMT" and its two older forms: a day's name, then a time.
bool LooksLikeDate(std::string_view text) {
    // Reads the first character, so text must not be empty; the caller has already returned in
    // that case.
    return std::isalpha(static_cast<unsigned char>(text.front())) &&
           text.find(':') != std::string_view::npos;
}

}  // namespace

RetryAfter ParseRetryAfter(std::string_view text) {
    while (!text.empty() && Space(text.front())) text.remove_prefix(1);
    while (!text.empty() && Space(text.back())) text.remove_suffix(1);
    RetryAfter result;
    if (text.empty()) return result;
    // Cut to 40 characters, so an overlong header cannot fill the log line.
    const std::string quoted = "Retry-After \"" + std::string(text.substr(0, 40)) + "\"";
    if (LooksLikeDate(text)) {
        result.problem = quoted + " is a date, which is not used";
        return result;
    }
    if (text.front() == '-') {
        result.problem = quoted + " is negative";
        return result;
    }
    long long seconds = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            result.problem = quoted + " is not a whole number of seconds";
            return result;
        }
        // Checked after each digit, so seconds is at most 86400 before the next one and cannot
        // overflow.
        seconds = seconds * 10 + (c - '0');
        if (seconds > kLargestMeant) {
            result.problem = quoted + " is too large to be meant";
            return result;
        }
    }
    // Here both fields are set: 3600 gives a wait of 600 and a problem text.
    if (seconds > RetryAfter::kMaxRetryAfter.count()) {
        result.problem = quoted + " is longer than the game waits; it waits " +
                         std::to_string(RetryAfter::kMaxRetryAfter.count()) + " s";
        result.wait = RetryAfter::kMaxRetryAfter;
        return result;
    }
    result.wait = std::chrono::seconds(seconds);
    return result;
}

}  // namespace platform::net
