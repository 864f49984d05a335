/*
 * Times Bullet's inner steps through its process-wide profiling hooks: the constructor swaps in
 * Enter and Leave, each outermost step zone adds its duration to a shared total, and the
 * destructor puts the earlier hooks back.
 */
#include "platform/physics/bullet_step_clock.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <LinearMath/btQuickprof.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    std::thread::id thread;
    btEnterProfileZoneFunc* enterBefore = nullptr;
    btLeaveProfileZoneFunc* leaveBefore = nullptr;
    int depth = 0;  // nested zones of the timed thread
    bool inStep = false;
    Clock::time_point stepStart;
    Clock::duration total{0};
};

// The hooks are plain function pointers without an object, so their state is global; a second
// clock would reset it.
Timing gTiming;

// Bullet names the zone of its inner step so; every zone in it is nested deeper.
constexpr const char* kStepZone = "internalSingleStepSimulation";

void Enter(const char* name) {
    Timing& t = gTiming;
    if (std::this_thread::get_id() != t.thread) return;
    // Other zones raise the depth too, since Leave gets no name to tell them apart.
    if (t.depth++ == 0 && std::strcmp(name, kStepZone) == 0) {
        t.inStep = true;
        t.stepStart = Clock::now();
    }
}

void Leave() {
    Timing& t = gTiming;
    if (std::this_thread::get_id() != t.thread) return;
    // A zone inside the step takes the depth from 1 to 2 and back to 1; only the step's own end
    // reaches 0.
    if (--t.depth == 0 && t.inStep) {
        t.total += Clock::now() - t.stepStart;
        t.inStep = false;
    }
}

}  // namespace

BulletStepClock::BulletStepClock() {
    gTiming = Timing{};
    gTiming.thread = std::this_thread::get_id();
    gTiming.enterBefore = btGetCurrentEnterProfileZoneFunc();
    gTiming.leaveBefore = btGetCurrentLeaveProfileZoneFunc();
    btSetCustomEnterProfileZoneFunc(&Enter);
    btSetCustomLeaveProfileZoneFunc(&Leave);
}

BulletStepClock::~BulletStepClock() {
    btSetCustomEnterProfileZoneFunc(gTiming.enterBefore);
    btSetCustomLeaveProfileZoneFunc(gTiming.leaveBefore);
}

// A step still running is not counted until it ends.
double BulletStepClock::Seconds() const {
    return std::chrono::duration<double>(gTiming.total).count();
}

}  // namespace platform
