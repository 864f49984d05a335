#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/physics/physics_world.h"

namespace platform::physics_test {

/// The scene's fixed step.
inline constexpr float kDt = 0.02f;

/// A dynamic box of the given size at `position`.
inline BodyDesc Box(glm::vec3 position, glm::vec3 halfExtents = glm::vec3(0.5f)) {
    BodyDesc d;
    d.position = position;
    d.halfExtents = halfExtents;
    return d;
}

/// A static slab whose top face is the plane y = 0.
inline BodyDesc Ground() {
    BodyDesc d;
    d.kind = BodyKind::Static;
    d.position = {0.0f, -0.5f, 0.0f};
    d.halfExtents = {20.0f, 0.5f, 20.0f};
    return d;
}

inline void StepFor(PhysicsWorld& world, int steps) {
    for (int i = 0; i < steps; ++i) world.Step(kDt);
}

/// Contact enters naming both a and b, counted over `steps` steps.
inline int CountContactEnters(PhysicsWorld& world, BodyId a, BodyId b, int steps) {
    int count = 0;
    for (int i = 0; i < steps; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.ContactEnters()) {
            if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) ++count;
        }
    }
    return count;
}

inline bool AnyLineContains(const std::vector<std::string>& lines, const std::string& word) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(word) != std::string::npos; });
}

/// Keeps the log quiet and empty so a test can read exactly the warnings it caused.
class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecent();
    }
};

}  // namespace platform::physics_test
