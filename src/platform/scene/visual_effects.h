#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_frame.h"

namespace platform {

/// The bright colours of bursts and confetti, on the board and on the milestone screen alike.
inline constexpr glm::vec4 kConfettiPalette[] = {
    {0.95f, 0.30f, 0.35f, 1}, {1.0f, 0.62f, 0.15f, 1}, {1.0f, 0.88f, 0.25f, 1},
    {0.30f, 0.85f, 0.45f, 1}, {0.25f, 0.60f, 1.0f, 1}, {0.70f, 0.40f, 0.95f, 1}};

class GameObject;

/// Effects that are only seen: a merge's pop, ring and combo count, a blast's flash, a throw's
/// stretch. They never move a body, wait on a game timer or draw from the game's random
/// numbers (they have a stream of their own), so a game plays the same with or without them.
/// They run on real time, as the interface does.
class VisualEffects {
  public:
    /// A merge made `number` at `at`: the new cube pops (scale punch), a ring runs out over the
    /// board, a glow flashes and the number flares up; merges in quick succession count a
    /// combo ("x2", "x3", ...).
    void Merge(const GameObject* cube, glm::vec3 at, glm::vec4 color, const std::string& number);
    /// A bomb went off: a white flash, a wide shockwave and hot sparks.
    void Blast(glm::vec3 at);
    /// A colour cube went off: a burst in every cube colour.
    void ColorBurst(glm::vec3 at);
    /// A cube was thrown: it stretches along its flight and kicks up a little dust.
    void Throw(const GameObject* cube, glm::vec3 at);
    /// `cube`, whose bottom is at `at`, met the board or a cube below at `speed` m/s: it
    /// squashes flat on its bottom face, springs back taller and puffs a little dust.
    void Land(const GameObject* cube, glm::vec3 at, float speed);
    /// Called every frame with each body's centre, half height and velocity: a body whose fall
    /// stopped short since the last call has landed. Reads the bodies, never changes them.
    void WatchFall(const GameObject* body, glm::vec3 centre, float halfHeight, glm::vec3 velocity);
    /// Forgets the bodies not watched since the last call (gone or hidden).
    void EndWatch();
    /// The score passed the best: confetti rains over the board whose near end is at `board`.
    void Celebrate(glm::vec3 board);

    /// A milestone screen opened: its cube spins and confetti falls, timed from now.
    void MilestoneOpened() { milestoneAt_ = clock_; }
    /// Seconds since the last milestone screen opened.
    float SinceMilestone() const { return clock_ - milestoneAt_; }

    void Update(float realDelta);
    /// The extra scale of `object`'s look (1 when it has no effect on it), about its centre.
    glm::vec3 ScaleOf(const GameObject* object) const;
    /// `world`, the object's placement, with its running punches applied: a pop about its
    /// centre, a landing's squash about the face it stands on.
    glm::mat4 ShapeOf(const GameObject* object, const glm::mat4& world) const;
    /// Adds the particles, rings and texts of the running effects.
    void AppendDraws(RenderFrame& out) const;

    /// The combo of the latest merge (1 for a merge alone).
    int Combo() const { return combo_; }
    /// Merges closer together than this count as one chain: a chained cube flies up to about
    /// two seconds before it meets the next.
    static constexpr float kComboWindow = 2.5f;
    /// A fall slower than this stops without a squash (a cube settling, a nudge).
    static constexpr float kLandingSpeed = 1.6f;

  private:
    struct Spark {
        glm::vec3 position, velocity;
        glm::vec4 color;
        float size, age, life, gravity;
        float flutter = 0;  ///< sideways sway of a falling paper, metres
    };
    struct Ring {
        glm::vec3 centre;
        glm::vec4 color;
        float radius, age, life;
    };
    struct Flare {
        glm::vec3 at;
        glm::vec4 color;
        std::string text;
        float height, age, life, rise;
        bool glow;  ///< a soft light, not a text
    };
    struct Punch {
        const GameObject* object;
        glm::vec3 amount;  ///< the scale change at the peak, per axis
        float age, life;
        bool onBase = false;  ///< squashes about the face it stands on, not its centre
    };
    struct Fall {
        const GameObject* body;
        float velocityY;
        float sinceLanding;
        bool seen;
    };

    static float Spring(const Punch& p);
    float Uniform(float lo, float hi);
    glm::vec3 OnSphere();

    std::minstd_rand random_{20270101u};
    std::vector<Spark> sparks_;
    std::vector<Ring> rings_;
    std::vector<Flare> flares_;
    std::vector<Punch> punches_;
    std::vector<Fall> falls_;
    float clock_ = 0;
    float lastMerge_ = -100;
    float milestoneAt_ = -100;
    int combo_ = 0;
};

}  // namespace platform
