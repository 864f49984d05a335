#pragma once

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace platform {

/// A perspective camera looking along its object's +z, y up, x to the right. Screen points
/// are in pixels with the origin at the bottom-left; their z is the depth along the view
/// direction in world units.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    /// In a window narrower than this aspect (width / height), the vertical field of view
    /// widens so that the view stays as wide as it is at this aspect; 0 keeps `fieldOfView`
    /// in every window.
    float narrowestAspect = 0.0f;
    float nearClip = 0.3f;
    float farClip = 200.0f;

    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// The point at depth `depth` whose world x and y are given (the headless runner aims with it).
    glm::vec3 WorldPointAtDepth(float x, float y, float depth) const;
    /// The screen point (pixels, bottom-left origin) whose world point at `depth` has this x and y.
    glm::vec2 ScreenPointAt(float x, float y, float depth) const {
        const glm::vec3 s = WorldToScreenPoint(WorldPointAtDepth(x, y, depth));
        return {s.x, s.y};
    }

    glm::mat4 ViewMatrix() const;        ///< for a right-handed GL pipeline (mirrors z)
    glm::mat4 ProjectionMatrix() const;  ///< GL clip space
    float Aspect() const;
    /// The vertical field of view in force for the current window, degrees.
    float VerticalFieldOfView() const;

    void Awake() override;
    ~Camera() override;
};

}  // namespace platform
