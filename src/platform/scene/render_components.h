#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace platform {

/// A colour that renderers share; changing it changes every renderer that holds it.
struct Material {
    std::string name;
    glm::vec4 color{1.0f};
};
using MaterialRef = std::shared_ptr<Material>;

class TextMesh;

/// Draws lit boxes. Each part is a unit box placed in the object's local space and coloured
/// by one of the renderer's materials (a board: element 0 the walls, element 1 the ground).
class MeshRenderer : public Component {
  public:
    struct Part {
        glm::mat4 local{1.0f};
        int material = 0;
    };
    std::vector<MaterialRef> materials;
    std::vector<Part> parts = std::vector<Part>(1);  // one unit box
    /// When set, its text is printed on every face of every part (a cube's number).
    TextMesh* faceLabel = nullptr;

    void SetSharedMaterial(MaterialRef m);
};

/// A text in the world (the floating "+4"), or a number printed on a cube's faces.
class TextMesh : public Component {
  public:
    std::string text;
    glm::vec4 color{1.0f};
    float height = 1.0f;  ///< glyph height in local units
    bool onFace = false;  ///< drawn by the box it labels, not on its own
};

/// A fading ribbon behind a moving object while `emitting` is set.
class TrailRenderer : public Component {
  public:
    bool emitting = false;
    float lifetime = 0.35f;
    float width = 0.7f;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.55f};

    struct Point {
        glm::vec3 position;
        double time;
    };
    const std::vector<Point>& Points() const { return points_; }
    void Clear() { points_.clear(); }

    void Update() override;
    void OnDisable() override { points_.clear(); }

  private:
    std::vector<Point> points_;
};

/// A straight line offset from the object's position, unscaled (the aiming line).
class LineRenderer : public Component {
  public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f, 0.0f, 1.0f};
    float width = 0.06f;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 0.6f};
};

/// A one-shot burst of particles that plays when enabled and tells its object's components
/// when the last particle has gone (OnParticleSystemStopped).
class ParticleSystem : public Component {
  public:
    struct Particle {
        glm::vec3 position, velocity;
        glm::vec4 color;
        float size, age, lifetime;
    };
    enum class Shape { Sphere, Cone };

    int burstCount = 30;
    float lifetimeMin = 0.6f, lifetimeMax = 1.2f;
    float speedMin = 2.0f, speedMax = 5.0f;
    float sizeMin = 0.08f, sizeMax = 0.18f;
    float gravity = 6.0f;
    Shape shape = Shape::Sphere;
    float coneAngle = 25.0f;  ///< degrees around the object's +z for the cone
    glm::vec4 startColor{1.0f};
    /// When set, particles take its colour (the renderer's shared material).
    MaterialRef material;
    bool multicolor = false;  ///< confetti: vary the hue around the colour

    /// Starts the burst; particles are emitted at the next update, so colours and rotations
    /// set right after the effect is taken from the pool apply to them.
    void Play() {
        particles_.clear();
        burstPending_ = playing_ = true;
    }
    const std::vector<Particle>& Particles() const { return particles_; }

    void OnEnable() override { Play(); }
    void OnDisable() override;
    void Update() override;

  private:
    void Emit();
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool burstPending_ = false;
};

}  // namespace platform
