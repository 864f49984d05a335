#include <array>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "platform/tween/tween_fixture.h"
#include "platform/tween/tween_manager.h"

// Counts heap allocations in this test program, so the test below can check that stepping
// tweens allocates nothing. GCC cannot see that this new and delete are a matching pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace platform {
namespace {

using TweenAllocation = TweenFixture;

TEST_F(TweenAllocation, UpdatingAllocatesNothing) {
    // Setters that capture more than fits inside std::function, so a copy would allocate.
    std::array<float, 16> sink{};
    std::array<float, 16>* out = &sink;
    const std::array<double, 8> bulk{};
    int target = 0;
    for (int i = 0; i < 40; ++i) {
        auto setter = [out, bulk, i](const Values& v) { (*out)[i % 16] = v[0] + float(bulk[0]); };
        tweens.Add(&target, 4, From({0, 1, 2, 3}), {4, 5, 6, 7}, 0.2f + 0.05f * i, setter)
            .SetDelay(0.01f * i)
            .SetEase(static_cast<Ease>(i % 18))
            .SetLoops(i % 3 == 0 ? -1 : 1 + i % 4, static_cast<LoopType>(i % 3))
            .SetUnscaledTime(i % 2 == 0)
            .OnComplete([out, bulk] { (*out)[0] += float(bulk[1]); });
    }
    tweens.AddShake(&target, 0.5f, 1.5f, 12, [out, bulk](const TweenManager::Offset& o) {
        (*out)[1] = o[0] + float(bulk[2]);
    });
    tweens.AddPunch(&target, {1, 0, 0}, 1.5f, 3, 0.5f, [out, bulk](const TweenManager::Offset& o) {
        (*out)[2] = o[0] + float(bulk[3]);
    });
    // A tween that kills another from its setter, so sweeping happens during the counted frames.
    TweenId victim = tweens.Add(nullptr, 1, From({0}), {1}, 5.0f, [](const Values&) {});
    tweens.Add(nullptr, 1, From({0}), {1}, 0.5f, [this, victim](const Values& v) {
        if (v[0] > 0.5f) tweens.Kill(victim);
    });
    const size_t before = tweens.Count();

    counting = true;
    for (int frame = 0; frame < 120; ++frame) tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_LT(tweens.Count(), before) << "some tweens finished, and were removed, while counting";
    EXPECT_GT(tweens.Count(), 0u);
    EXPECT_FALSE(tweens.IsActive(victim));
}

}  // namespace
}  // namespace platform
