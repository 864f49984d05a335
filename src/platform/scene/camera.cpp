#include "platform/scene/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace platform {

void Camera::Awake() {
    // The first camera to wake keeps the role; later ones leave it alone.
    if (!scene().mainCamera) scene().mainCamera = this;
}

Camera::~Camera() {
    // The scene may already be gone at this point, so HasCurrent must be asked before scene() is
    // used.
    if (Scene::HasCurrent() && scene().mainCamera == this) scene().mainCamera = nullptr;
}

float Camera::Aspect() const {
    const Screen& s = scene().screen;
    return s.height > 0 ? float(s.width) / float(s.height) : 1.0f;
}

float Camera::VerticalFieldOfView() const {
    const float aspect = Aspect();
    if (!(narrowestAspect > 0) || aspect >= narrowestAspect) return fieldOfView;
    const float halfTan = std::tan(glm::radians(fieldOfView) * 0.5f) * narrowestAspect / aspect;
    return glm::degrees(2.0f * std::atan(halfTan));
}

// The half height is taken from the field of view in degrees, though in a narrow window that
// field came from a tangent itself: the round trip rounds differently from the tangent alone
// (by a few float steps), and the pointer's world point moves the cubes. Replays recorded in
// such windows play again only with the very same rounding.
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    const Screen& s = scene().screen;
    const float halfH = std::tan(glm::radians(VerticalFieldOfView()) * 0.5f);
    const float ndcX = 2.0f * screen.x / float(s.width) - 1.0f;
    const float ndcY = 2.0f * screen.y / float(s.height) - 1.0f;
    const glm::vec3 local(ndcX * halfH * Aspect() * screen.z, ndcY * halfH * screen.z, screen.z);
    const Transform& t = transform();
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const Screen& s = scene().screen;
    const Transform& t = transform();
    const glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    const float halfH = std::tan(glm::radians(VerticalFieldOfView()) * 0.5f);
    if (std::abs(local.z) < 1e-6f) return {0, 0, 0};
    const float ndcX = local.x / (local.z * halfH * Aspect());
    const float ndcY = local.y / (local.z * halfH);
    return {(ndcX + 1.0f) * 0.5f * float(s.width), (ndcY + 1.0f) * 0.5f * float(s.height), local.z};
}

glm::vec3 Camera::WorldPointAtDepth(float x, float y, float depth) const {
    // Solve forward · (p - camera) = depth for the missing z of p = (x, y, z).
    const Transform& t = transform();
    const glm::vec3 f = t.Rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 c = t.Position();
    if (std::abs(f.z) < 1e-6f) return {x, y, c.z};
    // With the camera at (0, 0, -10) looking along +z, depth 10 gives z = -10 + 10 / 1 = 0.
    const float z = c.z + (depth - f.x * (x - c.x) - f.y * (y - c.y)) / f.z;
    return {x, y, z};
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // The game's space is left-handed (z away from the viewer, x right); GL looks down -z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(VerticalFieldOfView()), Aspect(), nearClip, farClip);
}

}  // namespace platform
