#pragma once

#include <array>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/tween/tween_manager.h"

namespace platform {

using Values = TweenManager::Values;

/// A manager plus a record of what its tweens applied, for the tween tests.
class TweenFixture : public testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecent();
    }

    /// A setter that records every value it is given.
    std::function<void(const Values&)> Record() {
        return [this](const Values& v) { applied.push_back(v); };
    }

    static std::function<Values()> From(Values v) {
        return [v] { return v; };
    }

    /// A one-value tween of `target` from `from` to `to`, recorded in `applied`.
    Tween Move(const void* target, float from, float to, float duration) {
        return tweens.Add(target, 1, From({from}), {to}, duration, Record());
    }

    /// True when a warning or error was logged since the last call.
    static bool Logged() { return !Log::TakeRecent().empty(); }

    TweenManager tweens;
    std::vector<Values> applied;
    int completions = 0;
};

}  // namespace platform
