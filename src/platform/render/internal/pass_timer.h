#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/render/render_pass_times.h"

namespace platform {

/// Times the passes of each frame. With timer queries it stamps the GPU's clock between the
/// passes and reads the stamps of a frame a few frames later, only once the driver says they
/// are there: a frame whose stamps are not back yet is simply not counted. In the waiting
/// mode it finishes the driver's work after every pass and reads the CPU's clock.
/// Internal to the renderer.
class PassTimer {
  public:
    PassTimer() = default;
    ~PassTimer();
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    void SetTiming(PassTiming timing);
    PassTiming Timing() const { return timing_; }
    /// Before the first pass of a frame.
    void BeginFrame();
    /// After `pass` (passes come in order; a pass not marked took no time).
    void EndPass(RenderPass pass);
    /// After the last pass.
    void EndFrame();
    /// The averages since the last call, and starts again.
    PassTimes Take();

  private:
    // Frames in flight before their stamps are read: a GPU is rarely more than three behind.
    static constexpr int kSlots = 4;
    static constexpr int kStamps = kRenderPassCount + 1;
    struct Slot {
        std::array<unsigned, kStamps> queries{};
        std::array<bool, kStamps> stamped{};
        bool pending = false;
    };

    void CollectReady();
    void Stamp(int index);
    void Release();

    PassTiming timing_ = PassTiming::Off;
    std::array<Slot, kSlots> slots_{};
    int current_ = -1;  // the slot being stamped this frame, -1 when none was free
    int next_ = 0;
    std::chrono::steady_clock::time_point wallMark_{};
    PassTimes sum_{};
};

}  // namespace platform
