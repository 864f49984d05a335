#pragma once

// Internal to the physics facility.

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

    /// Marks the ordered pair (first, second) as touching in the current step.
    Touch Mark(BodyId first, BodyId second);
    /// Ends the step: what was marked becomes "the previous step".
    void FinishStep();
    /// Drops every pair naming id, so its next touch is new again.
    void Forget(BodyId id);

  private:
    static uint64_t Key(BodyId first, BodyId second);
    static bool Names(uint64_t key, BodyId id);

    // Sorted vectors rather than hash sets: a step touches a few hundred pairs at most, and
    // vectors keep their memory from step to step, so stepping allocates nothing.
    std::vector<uint64_t> previous_;
    std::vector<uint64_t> current_;
};

}  // namespace platform
