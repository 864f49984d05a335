/*
 * Turns game events into short-lived sparks, rings, flares and scale punches, and hands them to
 * the renderer. Merge, Blast, ColorBurst, Throw, Land and Celebrate append items with age 0,
 * Update moves and ages them and drops the expired ones, and AppendDraws reads what is left
 * without changing it. ScaleOf and ShapeOf read the punches to deform an object as it is drawn.
 * Landings are detected here too: WatchFall takes a body's velocity and compares it with the one
 * from the round before, and EndWatch must close each round of those calls.
 */
#include "platform/scene/visual_effects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/transform.h"

namespace platform {
namespace {

constexpr size_t kMaxSparks = 260;  // the renderer's particle budget still has the last word
constexpr int kRingSegments = 28;

// Survivors keep their order and have an age below their life, so the drawing code can divide one
// by the other and get a progress under 1.
template <class T>
void Age(std::vector<T>& items, float dt) {
    for (T& item : items) item.age += dt;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const T& item) { return item.age >= item.life; }),
                items.end());
}

// 0 at the start, 1 at the end, fast out.
float EaseOut(float t) {
    // AppendDraws relies on this clamp: it passes values well above 1 to hold a text at its
    // settled size. Halfway through, the cubic has already covered 0.875 of the way.
    t = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

}  // namespace

float VisualEffects::Uniform(float lo, float hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
}

// A uniform height with a uniform angle spreads directions evenly over the sphere; two uniform
// angles would crowd them at the poles. A height of 0.6 gives a circle of radius 0.8. The height
// goes into y, so callers can fold a direction upwards by changing y alone.
glm::vec3 VisualEffects::OnSphere() {
    const float z = Uniform(-1.0f, 1.0f), a = Uniform(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

void VisualEffects::Merge(const GameObject* cube, glm::vec3 at, glm::vec4 color,
                          const std::string& number) {
    // Both times come from clock_, which advances in Update alone, so the combo window stretches
    // when frames are capped or skipped there. A merge outside the window restarts the count at 1,
    // which shows no combo text.
    combo_ = clock_ - lastMerge_ <= kComboWindow ? combo_ + 1 : 1;
    lastMerge_ = clock_;
    const glm::vec3 ground{at.x, at.y - 0.55f, at.z};
    const glm::vec3 light = glm::mix(glm::vec3(color), glm::vec3(1.0f), 0.7f);
    rings_.push_back({ground, glm::vec4(light, 1.0f), 2.4f, 0, 0.45f});
    flares_.push_back({at, glm::vec4(light, 0.9f), "", 3.4f, 0, 0.3f, 0, true});
    // The new number flashes just over the cube, under the "+N" that floats higher.
    flares_.push_back(
        {at + glm::vec3(0, 0.9f, 0), glm::vec4(1), number, 0.9f, 0, 0.5f, 0.35f, false});
    if (combo_ >= 2) {
        const glm::vec4 gold{1.0f, 0.85f, 0.3f, 1.0f};
        // The text grows with the combo up to 6, from 1.14 high at x2 to 1.62, while the number
        // shown goes on counting.
        flares_.push_back({at + glm::vec3(0, 2.6f, 0), gold, "x" + std::to_string(combo_),
                           0.9f + 0.12f * float(std::min(combo_, 6)), 0, 1.1f, 0.8f, false});
    }
    // The pointer is a key to be compared with later, and is not dereferenced here. A null cube
    // still gets the rest of the effect.
    if (cube) punches_.push_back({cube, glm::vec3(0.32f), 0, 0.35f});
    // At the cap a burst is cut short and older sparks stay: with 250 alive, 10 of these 14
    // appear.
    for (int i = 0; i < 14 && sparks_.size() < kMaxSparks; ++i) {
        glm::vec3 d = OnSphere();
        // Folds the direction into the upper half and keeps y between 0.2 and 1, so no spark
        // starts out level or downwards.
        d.y = std::abs(d.y) * 0.8f + 0.2f;
        sparks_.push_back({at, d * Uniform(2.5f, 5.0f), glm::mix(color, glm::vec4(1), 0.35f),
                           Uniform(0.12f, 0.22f), 0, Uniform(0.35f, 0.6f), 6.0f});
    }
}

void VisualEffects::Blast(glm::vec3 at) {
    flares_.push_back({at, glm::vec4(1.0f, 0.95f, 0.85f, 0.95f), "", 9.0f, 0, 0.35f, 0, true});
    flares_.push_back({at, glm::vec4(1.0f, 0.55f, 0.2f, 0.8f), "", 4.5f, 0, 0.6f, 0, true});
    const glm::vec3 ground{at.x, at.y - 0.3f, at.z};
    rings_.push_back({ground, glm::vec4(1.0f, 0.85f, 0.6f, 0.95f), 5.5f, 0, 0.55f});
    rings_.push_back({ground, glm::vec4(1.0f, 0.5f, 0.2f, 0.7f), 3.5f, 0, 0.7f});
    for (int i = 0; i < 40 && sparks_.size() < kMaxSparks; ++i) {
        glm::vec3 d = OnSphere();
        d.y = std::abs(d.y);
        const glm::vec4 hot = glm::mix(glm::vec4(1.0f, 0.9f, 0.5f, 1),
                                       glm::vec4(1.0f, 0.35f, 0.1f, 1), Uniform(0.0f, 1.0f));
        sparks_.push_back({at, d * Uniform(4.0f, 9.0f), hot, Uniform(0.15f, 0.32f), 0,
                           Uniform(0.4f, 0.8f), 5.0f});
    }
}

void VisualEffects::ColorBurst(glm::vec3 at) {
    flares_.push_back({at, glm::vec4(1.0f, 1.0f, 1.0f, 0.7f), "", 4.0f, 0, 0.3f, 0, true});
    rings_.push_back({{at.x, at.y - 0.3f, at.z}, glm::vec4(1.0f, 0.8f, 1.0f, 0.8f), 4.0f, 0, 0.5f});
    for (int i = 0; i < 48 && sparks_.size() < kMaxSparks; ++i) {
        glm::vec3 d = OnSphere();
        d.y = std::abs(d.y) * 0.9f + 0.1f;
        sparks_.push_back({at, d * Uniform(3.0f, 7.0f), kConfettiPalette[i % 6],
                           Uniform(0.16f, 0.3f), 0, Uniform(0.5f, 0.9f), 4.0f});
    }
}

void VisualEffects::Throw(const GameObject* cube, glm::vec3 at) {
    // Long along the flight, thin across it, then back with a little wobble.
    if (cube) punches_.push_back({cube, glm::vec3(-0.16f, -0.16f, 0.3f), 0, 0.3f});
    const glm::vec3 ground{at.x, at.y - 0.5f, at.z - 0.3f};
    for (int i = 0; i < 8 && sparks_.size() < kMaxSparks; ++i) {
        const float a = Uniform(0.0f, glm::two_pi<float>());
        // The z part runs from -1.1 to 0.1, so the dust drifts mostly backwards, away from the
        // throw. Its negative gravity makes it rise.
        const glm::vec3 d{std::cos(a), Uniform(0.1f, 0.4f), std::sin(a) * 0.6f - 0.5f};
        sparks_.push_back({ground, d * Uniform(0.8f, 1.6f), glm::vec4(0.85f, 0.85f, 0.9f, 0.35f),
                           Uniform(0.25f, 0.45f), 0, Uniform(0.3f, 0.5f), -0.5f});
    }
}

void VisualEffects::Land(const GameObject* cube, glm::vec3 at, float speed) {
    // Harder landings squash further, up to a third of the height; the spring then overshoots
    // into a short stretch upwards before it settles.
    const float strength = std::clamp(speed / 7.0f, 0.3f, 1.0f);
    if (cube) {
        Punch squash{cube, glm::vec3(0.2f, -0.32f, 0.2f) * strength, 0, 0.32f};
        squash.onBase = true;
        punches_.push_back(squash);
    }
    // Gives 7 puffs for the softest landing and 12 for the hardest.
    const int puffs = 6 + int(6 * strength);
    for (int i = 0; i < puffs && sparks_.size() < kMaxSparks; ++i) {
        // Each puff has its own slice of the circle and strays over at most 0.6 of it, so the ring
        // of dust has no large gaps.
        const float a = glm::two_pi<float>() * (float(i) + Uniform(0.0f, 0.6f)) / float(puffs);
        const glm::vec3 out{std::cos(a), 0, std::sin(a)};
        sparks_.push_back({at + out * 0.55f + glm::vec3(0, 0.05f, 0),
                           (out + glm::vec3(0, Uniform(0.15f, 0.45f), 0)) *
                               (Uniform(0.9f, 1.7f) * (0.6f + strength)),
                           glm::vec4(0.9f, 0.9f, 0.94f, 0.4f + 0.2f * strength),
                           Uniform(0.26f, 0.46f), 0, Uniform(0.3f, 0.5f), -0.4f});
    }
}

void VisualEffects::WatchFall(const GameObject* body, glm::vec3 centre, float halfHeight,
                              glm::vec3 velocity) {
    // Returning before the body is marked as seen lets EndWatch forget it, so a bad value is never
    // kept as the speed to compare with.
    if (!std::isfinite(velocity.y) || !std::isfinite(centre.y)) return;
    auto fall =
        std::find_if(falls_.begin(), falls_.end(), [&](const Fall& f) { return f.body == body; });
    if (fall == falls_.end()) {
        // The first sighting has no earlier speed to judge by and only records one. Starting the
        // pause at 1 second lets the first landing through at once.
        falls_.push_back({body, velocity.y, 1.0f, true});
        return;
    }
    fall->seen = true;
    // Falling fast a frame ago and most of that speed gone now: it hit something below.
    // The pause keeps a bounce or a jostle on the board from squashing it again at once.
    const bool stopped = fall->velocityY < -kLandingSpeed && velocity.y > 0.4f * fall->velocityY;
    if (stopped && fall->sinceLanding > 0.25f) {
        // Land gets the point under the body and a positive speed. It must not add to falls_,
        // since the iterator is still used below.
        Land(body, centre - glm::vec3(0, halfHeight, 0), -fall->velocityY);
        fall->sinceLanding = 0;
    }
    fall->velocityY = velocity.y;
}

void VisualEffects::EndWatch() {
    // Bodies not reported this round are dropped before the marks are cleared; in the opposite
    // order every record would go.
    falls_.erase(
        std::remove_if(falls_.begin(), falls_.end(), [](const Fall& f) { return !f.seen; }),
        falls_.end());
    for (Fall& f : falls_) f.seen = false;
}

void VisualEffects::Celebrate(glm::vec3 board) {
    flares_.push_back({board + glm::vec3(0, 3.0f, 5.0f), glm::vec4(1.0f, 0.85f, 0.35f, 0.6f), "",
                       10.0f, 0, 0.6f, 0, true});
    for (int i = 0; i < 110 && sparks_.size() < kMaxSparks; ++i) {
        const glm::vec3 at =
            board + glm::vec3(Uniform(-3.2f, 3.2f), Uniform(4.5f, 8.0f), Uniform(1.0f, 10.0f));
        Spark paper{at,
                    glm::vec3(Uniform(-0.6f, 0.6f), Uniform(-1.0f, 0.5f), Uniform(-0.6f, 0.6f)),
                    kConfettiPalette[i % 6],
                    Uniform(0.14f, 0.24f),
                    0,
                    Uniform(1.8f, 2.8f),
                    1.2f};
        // AppendDraws uses this as the width of a sideways sway. Drag against the low gravity
        // holds the paper to a fall of roughly 0.65 units per second.
        paper.flutter = Uniform(0.15f, 0.4f);
        sparks_.push_back(paper);
    }
}

void VisualEffects::Update(float dt) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // After a long stall the effects advance by a tenth of a second at most, instead of expiring
    // unseen.
    dt = std::min(dt, 0.1f);
    clock_ += dt;
    for (Spark& s : sparks_) {
        s.velocity.y -= s.gravity * dt;
        // Drag takes 3% of the speed in a 60 Hz step. The position then uses the velocity already
        // updated.
        s.velocity *= 1.0f - std::min(1.0f, 1.8f * dt);
        s.position += s.velocity * dt;
    }
    Age(sparks_, dt);
    Age(rings_, dt);
    Age(flares_, dt);
    Age(punches_, dt);
    for (Fall& f : falls_) f.sinceLanding += dt;
}

float VisualEffects::Spring(const Punch& p) {
    // A damped spring: out to the peak, back past rest, settling.
    const float t = p.age / p.life;
    // Peaks near 0.79 a fifth of the way through, crosses zero at about 0.45 and swings back to
    // about -0.35. Merge's amount of 0.32 thus swells a cube to about 1.25 times its size.
    return std::sin(t * glm::pi<float>() * 2.2f) * (1.0f - t);
}

// Overlapping punches multiply, and an object without one gets 1. Landing squashes count here as
// plain factors per axis; ShapeOf is where the downward face matters.
glm::vec3 VisualEffects::ScaleOf(const GameObject* object) const {
    glm::vec3 scale(1.0f);
    for (const Punch& p : punches_) {
        if (p.object == object) scale *= glm::vec3(1.0f) + p.amount * Spring(p);
    }
    return scale;
}

glm::mat4 VisualEffects::ShapeOf(const GameObject* object, const glm::mat4& world) const {
    glm::mat4 shaped = world;
    for (const Punch& p : punches_) {
        if (p.object != object) continue;
        const glm::vec3 change = p.amount * Spring(p);
        if (!p.onBase) {
            shaped = glm::scale(shaped, glm::vec3(1.0f) + change);
            continue;
        }
        // The box's own axis nearest the world's up is the one that squashes (a tumbled cube
        // lands on any face), about the face that points down.
        int up = 0;
        // Starting below any possible lean means the first axis is always taken, even if its
        // column has no length. On a tie the earlier axis stays.
        float best = -1;
        for (int axis = 0; axis < 3; ++axis) {
            const glm::vec3 column(world[axis]);
            const float length = glm::length(column);
            const float lean = length > 1e-6f ? std::abs(column.y) / length : 0.0f;
            if (lean > best) best = lean, up = axis;
        }
        // For a landing, change.y goes to the upright axis whichever it is, and change.x to the
        // other two.
        glm::vec3 scale(1.0f + change.x);
        scale[up] = 1.0f + change.y;
        glm::vec3 base(0.0f);
        base[up] = world[up].y > 0 ? -0.5f : 0.5f;  // the unit box's face that points down
        // Moving the base to the origin, scaling and moving back leaves that face in place. At a
        // scale of 0.75 the top goes from 0.5 to 0.25 while the bottom stays at -0.5.
        shaped = glm::translate(shaped, base) * glm::scale(glm::mat4(1.0f), scale) *
                 glm::translate(glm::mat4(1.0f), -base);
    }
    return shaped;
}

void VisualEffects::AppendDraws(RenderFrame& out) const {
    for (const Spark& s : sparks_) {
        glm::vec4 c = s.color;
        c.a *= 1.0f - s.age / s.life;
        glm::vec3 at = s.position;
        // The sway is added at drawing time and leaves the simulated position alone. Using the
        // life as phase keeps pieces out of step with each other.
        if (s.flutter > 0) at.x += s.flutter * std::sin(s.age * 7.0f + s.life * 13.0f);
        out.particles.push_back({at, s.size * (1.0f - 0.4f * s.age / s.life), c});
    }
    for (const Ring& r : rings_) {
        const float t = r.age / r.life;
        const float radius = 0.4f + r.radius * EaseOut(t);
        glm::vec4 c = r.color;
        c.a *= (1.0f - t) * (1.0f - t);
        const float width = 0.12f + 0.35f * (1.0f - t);
        for (int i = 0; i < kRingSegments; ++i) {
            const float a0 = glm::two_pi<float>() * float(i) / kRingSegments;
            // The last segment ends at a full turn, which closes the ring.
            const float a1 = glm::two_pi<float>() * float(i + 1) / kRingSegments;
            out.lines.push_back({r.centre + radius * glm::vec3(std::cos(a0), 0, std::sin(a0)),
                                 r.centre + radius * glm::vec3(std::cos(a1), 0, std::sin(a1)),
                                 width, c});
        }
    }
    for (const Flare& f : flares_) {
        const float t = f.age / f.life;
        glm::vec4 c = f.color;
        if (f.glow) {
            c.a *= (1.0f - t) * (1.0f - t);
            out.particles.push_back({f.at, f.height * (0.6f + 0.4f * EaseOut(t)), c});
            continue;
        }
        // Flares up past its size, settles, rises and fades in its last third.
        const float grow =
            t < 0.25f ? 1.35f * EaseOut(t / 0.25f) : 1.35f - 0.35f * EaseOut((t - 0.25f) / 0.3f);
        c.a *= t < 0.66f ? 1.0f : 1.0f - (t - 0.66f) / 0.34f;
        TextDraw3D& text = out.texts.emplace_back();
        const glm::vec3 at = f.at + glm::vec3(0, f.rise * EaseOut(t), 0);
        // Tilted back towards the camera, which looks down the board from behind and above.
        text.model = glm::translate(glm::mat4(1), at) * glm::mat4_cast(QuatFromEuler({40, 0, 0}));
        text.text = f.text;
        text.color = c;
        // A new text has grow 0, and the floor keeps its height above zero.
        text.height = f.height * std::max(grow, 0.01f);
    }
}

}  // namespace platform
