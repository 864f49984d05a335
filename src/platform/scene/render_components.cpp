/*
 * Ages trail points and particle bursts by the scene's scaled clock, once per Update. Play only
 * raises flags, and the next Update emits the burst. That Update and the later ones move the
 * particles until none is left, which ends playback and notifies the object's components.
 */
#include "platform/scene/render_components.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/random/random.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace platform {

void MeshRenderer::SetSharedMaterial(MaterialRef m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials[0] = std::move(m);
}

void TrailRenderer::Update() {
    if (points_.empty() && !emitting) return;  // a resting cube's trail
    const double now = scene().time.time;
    std::erase_if(points_, [&](const Point& p) { return now - p.time > lifetime; });
    if (emitting) points_.push_back({transform().Position(), now});
}

void ParticleSystem::Emit() {
    burstPending_ = false;
    particles_.reserve(size_t(burstCount));
    const glm::vec3 origin = transform().Position();
    const glm::quat rot = transform().Rotation();
    const glm::vec4 base = material ? material->color : startColor;
    for (int i = 0; i < burstCount; ++i) {
        glm::vec3 dir;
        if (shape == Shape::Cone) {
            // The angle is measured from +z, so a coneAngle of 25 opens 50 degrees in all.
            const float a = glm::radians(Random::Range(0.0f, coneAngle));
            const float spin = Random::Range(0.0f, glm::two_pi<float>());
            dir = rot * glm::vec3(std::sin(a) * std::cos(spin), std::sin(a) * std::sin(spin),
                                  std::cos(a));
        } else {
            const float z = Random::Range(-1.0f, 1.0f);
            const float spin = Random::Range(0.0f, glm::two_pi<float>());
            const float r = std::sqrt(1.0f - z * z);
            // Folds the sphere upward in world axes: z = 0.6 gives r = 0.8 and a y of 0.68, and y
            // stays at 0.2 or more. The length is no longer 1, hence the normalize below.
            dir = {r * std::cos(spin), std::abs(z) * 0.8f + 0.2f, r * std::sin(spin)};
        }
        glm::vec4 color = base;
        if (multicolor) {
            const float shade = Random::Range(0.75f, 1.25f);
            color = glm::vec4(glm::clamp(glm::vec3(base) * shade, 0.0f, 1.0f), base.a);
        }
        particles_.push_back({origin, glm::normalize(dir) * Random::Range(speedMin, speedMax),
                              color, Random::Range(sizeMin, sizeMax), 0.0f,
                              Random::Range(lifetimeMin, lifetimeMax)});
    }
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    playing_ = burstPending_ = false;
}

void ParticleSystem::Update() {
    if (!playing_) return;
    if (burstPending_) Emit();
    const float dt = scene().time.deltaTime;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // Dividing keeps the factor positive however long the frame: dt = 1 gives 0.4, where 1 -
        // 1.5 * dt would reverse the velocity.
        p.velocity *= 1.0f / (1.0f + 1.5f * dt);  // air drag so bursts slow down and hang
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!particles_.empty()) return;
    // Cleared before the hooks run, so a handler that calls Play starts a new burst.
    playing_ = false;
    GameObject& o = gameObject();
    const auto& comps = o.Components();
    // A handler may deactivate the object, which ends the round.
    for (size_t i = 0; i < comps.size() && o.ActiveInHierarchy(); ++i)
        comps[i]->OnParticleSystemStopped();
}

}  // namespace platform
