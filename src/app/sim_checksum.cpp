/*
 * Folds the clocks, the score counters and the phase, pose and velocity of each active cube into
 * one running 64-bit hash, and can append whole state dumps to a trace file, one JSON line per
 * call. Each Add starts from the hash the previous one left, so the order of the calls is part of
 * the result.
 */
#include "app/sim_checksum.h"

#include <cstdlib>
#include <fstream>
#include <type_traits>

#include "app/replay_format.h"
#include "app/state_dump.h"
#include "core/game_controller.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"

namespace {

class Hasher {
  public:
    template <typename T>
    void Add(const T& v) {
        // The raw bytes of the value are hashed, so a type that owns memory, such as std::string,
        // would contribute addresses instead of content; the assertion rejects it.
        static_assert(std::is_trivially_copyable_v<T>);
        h_ = replay::Fnv1a(&v, sizeof v, h_);
    }
    void Add(glm::vec3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(glm::quat q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
    std::uint64_t Value() const { return h_; }

  private:
    std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

void TraceState(platform::Scene& scene, const char* who) {
    const char* path = std::getenv("CUBE_REPLAY_TRACE");
    if (!path || !*path) return;
    std::ofstream out(std::string(path) + "." + who, std::ios::app);
    nlohmann::json state = DumpState(scene);
    state.erase("log");  // the log is read once; the lines would differ by when they were read
    out << state.dump() << "\n";
}

std::uint64_t SimulationChecksum(const platform::Scene& scene) {
    Hasher h;
    h.Add(scene.time.frameCount);
    h.Add(scene.time.time);
    h.Add(scene.time.unscaledTime);
    h.Add(scene.time.timeScale);
    if (const GameController* gc = GameController::Instance) {
        h.Add(gc->PlayerScore);
        h.Add(gc->PlayerAltModScore);
        h.Add(gc->gameOverCount);
        h.Add(gc->throwCount);
    }
    if (const Gameplay* gp = Gameplay::Instance) {
        h.Add(gp->currentPhase);
        h.Add(gp->isAlternateMode);
        h.Add(gp->isGameOver);
    }
    for (const auto& o : scene.Objects()) {
        // Pooled cubes that are switched off don't count, though DumpState still lists them.
        if (!o->Exists() || !o->ActiveInHierarchy()) continue;
        const auto* c = o->GetComponent<CubeController>();
        if (!c) continue;
        h.Add(c->phase);
        h.Add(o->transform().Position());
        h.Add(o->transform().Rotation());
        if (const auto* rb = o->GetComponent<platform::Rigidbody>()) h.Add(rb->Velocity());
    }
    return h.Value();
}
