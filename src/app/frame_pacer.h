#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// Paces the window's loop to the game's target frame rate by absolute deadlines: each frame
/// ends one frame length after the previous frame's deadline, so the time lost oversleeping
/// is made up in the next frame instead of adding up (a loop that sleeps "the rest of the
/// frame" runs a little slow at every rate). A frame that overran by more than a whole frame
/// starts a new schedule rather than hurrying to catch up.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    /// Rates below this are raised to it: a damaged target never stalls the window.
    static constexpr int kLowestRate = 15;
    /// The rate a target of `fps` is paced at.
    static int Rate(int fps) { return fps < kLowestRate ? kLowestRate : fps; }

    /// When the frame that started at `frameStart` should end, at `fps` frames a second.
    Clock::time_point Deadline(Clock::time_point frameStart, int fps);

  private:
    Clock::time_point next_{};
    int fps_ = 0;
};

/// The frame times of a window of play, for measuring how even the pacing is.
struct FramePacingSummary {
    int frames = 0;
    double seconds = 0;
    double medianMs = 0, p5Ms = 0, p95Ms = 0, minMs = 0, maxMs = 0, stdevMs = 0;
    /// How long the frames' own work took (update and draw, before the pacing sleep): a frame
    /// whose work is longer than its budget cannot keep the rate, however it is paced.
    double workMedianMs = 0, workP95Ms = 0;
};

/// Collects the time between frame starts and sums a window up once it spans `window`
/// seconds; a change of the target rate starts a new window.
class FramePacingStats {
  public:
    explicit FramePacingStats(double windowSeconds = 5.0) : window_(windowSeconds) {}

    /// Records a frame start; returns the summary of the window it completes, if any.
    std::optional<FramePacingSummary> FrameStarted(FramePacer::Clock::time_point at, int fps);
    /// Records how long the last frame's work took.
    void FrameWorked(double ms) { workMs_.push_back(ms); }

    static FramePacingSummary Summarize(std::vector<double> frameMs,
                                        std::vector<double> workMs = {});
    /// "Frame pacing at 60 fps over 5.0 s: 300 frames, median 16.67 ms, ..."
    static std::string Describe(const FramePacingSummary& s, int fps);

  private:
    double window_;
    int fps_ = 0;
    std::optional<FramePacer::Clock::time_point> last_;
    std::vector<double> frameMs_;
    std::vector<double> workMs_;
    double spanned_ = 0;
};

/// The window's start-up as a player sees it, which the pacing summaries cannot show: they
/// count from the first frame's start, while the window stands empty from the moment it opens
/// until its first frame is swapped in. Collects when the window opened, when the first frame
/// was shown and the work of each of the first frames.
class StartupFrames {
  public:
    using Clock = FramePacer::Clock;
    static constexpr int kFrames = 10;

    explicit StartupFrames(Clock::time_point started) : started_(started) {}
    void WindowOpened(Clock::time_point at) { opened_ = at; }
    /// After each frame: when its work ended (after the swap) and how long it took. Returns
    /// the summary line once, with the kFrames-th frame.
    std::optional<std::string> FrameWorked(Clock::time_point end, double workMs);

  private:
    Clock::time_point started_;
    std::optional<Clock::time_point> opened_;
    std::optional<Clock::time_point> firstShown_;
    std::vector<double> workMs_;
};
