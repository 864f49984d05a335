/*
 * Runs a table of echo replies through EchoedIpAddress and checks that a reply holding one IPv4 or
 * IPv6 address, with or without white space around it, comes back trimmed, while the other replies
 * give an empty optional.
 */
#include "platform/net/url_text.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(EchoedIpAddress, OnlyAnAddressTrimmedOfWhiteSpacePasses) {
    const std::pair<const char*, const char*> cases[] = {
        {"203.0.113.9", "203.0.113.9"},
        {"203.0.113.9\n", "203.0.113.9"},
        {" \t2001:db8::1\r\n", "2001:db8::1"},
        {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
        {"::1", "::1"},
        {"<html><body>Sign in to the hotel Wi-Fi</body></html>", nullptr},
        {"203.0.113.9 <html>", nullptr},
        {"203.0.113", nullptr},
        {"203.0.113.9.7", nullptr},
        {"256.0.0.1", nullptr},
        {"203.0.113.9:8080", nullptr},
        {"203.0.113.9/json/../x", nullptr},
        {"fe80::1%eth0", nullptr},
        {"2001:db8:::1", nullptr},
        {"", nullptr},
        {"   \n", nullptr},
        {"1.2.3.4\n5.6.7.8", nullptr},
    };
    for (const auto& [text, address] : cases) {
        const std::optional<std::string> got = EchoedIpAddress(text);
        // A null address marks a reply that must be turned down. The streamed message is evaluated
        // only when a check fails, so *got is read only when it holds a value.
        if (address)
            EXPECT_EQ(got.value_or("<none>"), address) << text;
        else
            EXPECT_FALSE(got.has_value()) << text << " gave " << *got;
    }
}

}  // namespace
}  // namespace platform::net
