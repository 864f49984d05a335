#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/user_record.h"
#include "platform/net/database.h"
#include "platform/net/live_server.h"

/// A player who is on the server before the game starts: a device of its own that signed in
/// and wrote its record.
struct SeededPlayer {
    std::string userId;
    std::string name;
    std::int64_t score = 0;
    std::int32_t flag = 183;
};

/// Writes every player's record through the record tree, as their own devices would, and waits
/// until the server holds them all.
inline void SeedPlayers(const std::string& service, const std::vector<SeededPlayer>& players) {
    platform::net::HttpClient http;
    std::vector<std::unique_ptr<platform::net::DatabaseClient>> devices;
    for (const SeededPlayer& p : players) {
        devices.push_back(std::make_unique<platform::net::DatabaseClient>(
            http, platform::net::DatabaseClient::Options{service, "", p.userId}));
        const User record(p.name, p.score, p.userId, p.flag, 10, TimeStampText());
        devices.back()->Root().Child("UsersV2/" + p.userId).SetRawJson(record.ToJson());
    }
    const bool written = platform::test_support::PumpUntil([&] {
        for (const auto& d : devices)
            if (d->PendingWrites() > 0) return false;
        return true;
    });
    ASSERT_TRUE(written) << "the seeded records did not all reach the server";
}

/// `count` players who all rank above a new player (score 0): player i (from 0) has the
/// (i + 1)-th best score and is named "P<i + 1>", with flag i.
inline std::vector<SeededPlayer> PlayersAhead(int count) {
    std::vector<SeededPlayer> out;
    for (int i = 0; i < count; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%032x", 0xa11ce000 + i);
        out.push_back({id, "P" + std::to_string(i + 1), 1000LL * (count - i), i});
    }
    return out;
}
