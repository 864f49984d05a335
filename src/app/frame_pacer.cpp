/*
 * Works out when each frame is due and measures how evenly frames came. The pacer keeps a running
 * deadline from frame to frame, while the statistics collect the intervals between frame starts
 * until a window of time is full, then sum them up and begin again. A separate record describes
 * the first frames after start-up in one line of text, once.
 */
#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

FramePacer::Clock::time_point FramePacer::Deadline(Clock::time_point frameStart, int fps) {
    fps = std::max(kLowestRate, fps);
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // Only a start more than a whole frame past the last deadline counts as an overrun. At 50 fps
    // with a deadline at 100 ms, a start at 115 ms keeps the schedule and is due at 120, but one
    // at 125 ms begins a new schedule, due at 145. Without this, the deadlines after a long stall
    // would lie in the past and frames would rush to catch up.
    const bool overran = next_ != Clock::time_point{} && frameStart - next_ > frame;
    if (fps != fps_ || next_ == Clock::time_point{} || overran)
        next_ = frameStart + frame;
    else
        next_ += frame;
    fps_ = fps;
    return next_;
}

std::optional<FramePacingSummary> FramePacingStats::FrameStarted(FramePacer::Clock::time_point at,
                                                                 int fps) {
    // Intervals measured at different rates must not share a summary, so a change of rate drops
    // the unfinished window.
    if (fps != fps_) {
        fps_ = fps;
        last_.reset();
        frameMs_.clear();
        workMs_.clear();
        spanned_ = 0;
    }
    // The first start has no predecessor and adds no interval.
    if (last_) {
        const double ms = std::chrono::duration<double, std::milli>(at - *last_).count();
        frameMs_.push_back(ms);
        spanned_ += ms / 1000.0;
    }
    last_ = at;
    if (spanned_ < window_) return std::nullopt;
    FramePacingSummary s = Summarize(std::move(frameMs_), std::move(workMs_));
    // A moved-from vector has no specified contents, so both are cleared before reuse. last_
    // stays, so the next window begins with the interval from this frame.
    frameMs_.clear();
    workMs_.clear();
    spanned_ = 0;
    return s;
}

namespace {

// The value below which `share` of the sorted values lie (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    // With 20 values and a share of 0.95, 0.95 * 19 = 18.05 rounds to index 18, the second
    // largest.
    return sorted[std::min(sorted.size() - 1,
                           size_t(std::lround(share * double(sorted.size() - 1))))];
}

double Median(const std::vector<double>& sorted) {
    if (sorted.empty()) return 0;
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

}  // namespace

// Takes its lists by value because it sorts them, which Median and Percentile rely on.
FramePacingSummary FramePacingStats::Summarize(std::vector<double> ms, std::vector<double> work) {
    FramePacingSummary s;
    std::sort(work.begin(), work.end());
    s.workMedianMs = Median(work);
    s.workP95Ms = Percentile(work, 0.95);
    // The work figures are already filled in; leaving here avoids dividing by zero and reading the
    // ends of an empty list.
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double share) { return Percentile(ms, share); };
    const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    const double mean = total / double(ms.size());
    double squares = 0;
    for (double v : ms) squares += (v - mean) * (v - mean);
    s.frames = int(ms.size());
    s.seconds = total / 1000.0;
    s.medianMs =
        ms.size() % 2 ? ms[ms.size() / 2] : 0.5 * (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]);
    s.p5Ms = at(0.05);
    s.p95Ms = at(0.95);
    s.minMs = ms.front();
    s.maxMs = ms.back();
    // Divides by the count itself, not by one less: frames of 10 and 20 ms give 5.
    s.stdevMs = std::sqrt(squares / double(ms.size()));
    return s;
}

// Gives its text exactly once, on the call that completes kFrames frames; earlier and later calls
// return nothing.
std::optional<std::string> StartupFrames::FrameWorked(Clock::time_point end, double workMs) {
    if (int(workMs_.size()) >= kFrames) return std::nullopt;
    if (!firstShown_) firstShown_ = end;
    workMs_.push_back(workMs);
    if (int(workMs_.size()) < kFrames) return std::nullopt;
    using Ms = std::chrono::duration<double, std::milli>;
    char part[96];
    std::string line = "Start-up:";
    // If no window opening was noted, both phrases that refer to it are left out.
    if (opened_) {
        std::snprintf(part, sizeof part, " window open after %.0f ms,",
                      Ms(*opened_ - started_).count());
        line += part;
    }
    std::snprintf(part, sizeof part, " first frame shown after %.0f ms",
                  Ms(*firstShown_ - started_).count());
    line += part;
    if (opened_) {
        std::snprintf(part, sizeof part, " (%.0f ms after the window opened)",
                      Ms(*firstShown_ - *opened_).count());
        line += part;
    }
    std::snprintf(part, sizeof part, "; work of the first %d frames:", kFrames);
    line += part;
    for (double ms : workMs_) {
        std::snprintf(part, sizeof part, " %.1f", ms);
        line += part;
    }
    // The list holds at least the value just added, so there is a largest one to read.
    std::snprintf(part, sizeof part, " ms (longest %.1f ms)",
                  *std::max_element(workMs_.begin(), workMs_.end()));
    return line + part;
}

std::string FramePacingStats::Describe(const FramePacingSummary& s, int fps) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Frame pacing at %d fps over %.1f s: %d frames, median %.2f ms, p5 %.2f ms, "
                  "p95 %.2f ms, min %.2f ms, max %.2f ms, stdev %.3f ms; work median %.2f ms, "
                  "p95 %.2f ms",
                  fps, s.seconds, s.frames, s.medianMs, s.p5Ms, s.p95Ms, s.minMs, s.maxMs,
                  s.stdevMs, s.workMedianMs, s.workP95Ms);
    return line;
}
