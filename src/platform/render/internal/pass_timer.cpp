/*
 * Measures how long each render pass takes, either by waiting for GL and reading the wall clock,
 * or with timestamp queries kept in a ring of slots and read once they are ready. A frame runs
 * BeginFrame, EndPass after each pass in drawing order, then EndFrame. Both ways add to sum_,
 * which Take averages and resets.
 */
#include "platform/render/internal/pass_timer.h"

#include <epoxy/gl.h>

namespace platform {

PassTimer::~PassTimer() {
    Release();
}

void PassTimer::Release() {
    for (Slot& slot : slots_) {
        // A first name of 0 means that the slot holds no queries.
        if (slot.queries[0]) glDeleteQueries(kStamps, slot.queries.data());
        slot = Slot{};
    }
}

void PassTimer::SetTiming(PassTiming timing) {
    if (timing == timing_) return;
    // Tests the old mode, so it must come before timing_ changes; frames still pending are
    // dropped.
    if (timing_ == PassTiming::Queries) Release();
    timing_ = timing;
    sum_ = PassTimes{};
    sum_.timing = timing;
    if (timing_ == PassTiming::Queries) {
        for (Slot& slot : slots_) glGenQueries(kStamps, slot.queries.data());
    }
}

void PassTimer::BeginFrame() {
    current_ = -1;
    if (timing_ == PassTiming::Waiting) {
        glFinish();  // the previous frame's work is not this frame's
        wallMark_ = std::chrono::steady_clock::now();
        return;
    }
    if (timing_ != PassTiming::Queries) return;
    CollectReady();
    // current_ stays -1, so EndPass and EndFrame pass this frame over, and the same slot is tried
    // again next time.
    if (slots_[size_t(next_)].pending) return;  // the driver is far behind: skip this frame
    current_ = next_;
    next_ = (next_ + 1) % kSlots;
    Slot& slot = slots_[size_t(current_)];
    slot.stamped.fill(false);
    // Stamp 0 marks the start; the pass numbered n ends at stamp n + 1.
    Stamp(0);
}

// Needs a slot in use: callers make sure that current_ is not -1.
void PassTimer::Stamp(int index) {
    Slot& slot = slots_[size_t(current_)];
    glQueryCounter(slot.queries[size_t(index)], GL_TIMESTAMP);
    slot.stamped[size_t(index)] = true;
}

void PassTimer::EndPass(RenderPass pass) {
    const int index = int(pass) + 1;
    if (timing_ == PassTiming::Waiting) {
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        sum_.ms[size_t(pass)] += std::chrono::duration<double, std::milli>(now - wallMark_).count();
        wallMark_ = now;
        return;
    }
    if (timing_ == PassTiming::Queries && current_ >= 0) Stamp(index);
}

void PassTimer::EndFrame() {
    if (timing_ == PassTiming::Waiting) ++sum_.frames;
    // Set only here, so CollectReady does not read a slot still being stamped.
    if (timing_ == PassTiming::Queries && current_ >= 0) slots_[size_t(current_)].pending = true;
    current_ = -1;
}

void PassTimer::CollectReady() {
    for (Slot& slot : slots_) {
        if (!slot.pending) continue;
        // The stamps of a frame land in order: when the last is back, all are.
        int lastStamped = 0;
        // Passes may be left out of a frame, so the last stamp need not be the last query.
        for (int i = 0; i < kStamps; ++i)
            if (slot.stamped[size_t(i)]) lastStamped = i;
        GLint available = GL_FALSE;
        glGetQueryObjectiv(slot.queries[size_t(lastStamped)], GL_QUERY_RESULT_AVAILABLE,
                           &available);
        if (!available) continue;
        GLuint64 previous = 0;
        glGetQueryObjectui64v(slot.queries[0], GL_QUERY_RESULT, &previous);
        for (int i = 1; i < kStamps; ++i) {
            if (!slot.stamped[size_t(i)]) continue;
            GLuint64 at = 0;
            glGetQueryObjectui64v(slot.queries[size_t(i)], GL_QUERY_RESULT, &at);
            // Nanoseconds to milliseconds: 2,500,000 becomes 2.5. The comparison keeps the
            // unsigned difference from wrapping.
            if (at >= previous) sum_.ms[size_t(i - 1)] += double(at - previous) / 1e6;
            previous = at;
        }
        ++sum_.frames;
        slot.pending = false;
    }
}

// Averages over all counted frames, including those that left a pass out. Frames whose queries are
// still pending go to a later Take.
PassTimes PassTimer::Take() {
    PassTimes result = sum_;
    if (result.frames > 0)
        for (double& ms : result.ms) ms /= result.frames;
    sum_ = PassTimes{};
    sum_.timing = timing_;
    return result;
}

}  // namespace platform
