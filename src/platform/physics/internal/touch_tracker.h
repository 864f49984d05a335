#pragma once

// Internal to the physics facility.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/body_desc.h"

namespace platform {

/// Remembers which pairs of bodies touched in the previous step, so that a pair that stays in
/// touch reports its enter only once.
class TouchTracker {
  public:
    enum class Touch {
        New,          ///< not touching in the previous step
        Continuing,   ///< touching in the previous step too
        AlreadySeen,  ///< marked earlier in this step (a second manifold of the same pair)
    };

    TouchTracker();

    /// Marks the ordered pair (first, second) as touching in the current step.
    Touch Mark(BodyId first, BodyId second);
    /// The pair's contact was not looked at in this step (both bodies sleep): it touches now if
    /// it touched in the previous step.
    void Keep(BodyId first, BodyId second);
    /// Ends the step: what was marked becomes "the previous step".
    void FinishStep();
    /// Drops every pair naming id, so its next touch is new again.
    void Forget(BodyId id);

  private:
    static uint64_t Key(BodyId first, BodyId second);
    static bool Names(uint64_t key, BodyId id);
    /// The pair's place in previous_, or -1.
    std::ptrdiff_t Previous(uint64_t key) const;

    // Sorted vectors rather than hash sets: a step touches a few hundred pairs at most, and
    // vectors keep their memory from step to step, so stepping allocates nothing. A step
    // marks the pairs it finds again in `seen_` (beside `previous_`) and lists new ones in
    // `added_`; the two make the next `previous_`.
    std::vector<uint64_t> previous_;
    std::vector<char> seen_;
    std::vector<uint64_t> added_;
    std::vector<uint64_t> merged_;
};

}  // namespace platform
