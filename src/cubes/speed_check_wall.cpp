#include "cubes/speed_check_wall.h"

#include "platform/random/random.h"
#include "platform/scene/game_object.h"

void SpeedCheckWall::OnTriggerEnter(platform::BoxCollider& other) {
    if (!other.gameObject().CompareTag("Onboard")) return;
    platform::Rigidbody* body = other.AttachedRigidbody();
    if (!body || body->Velocity().z >= velocityLimit) return;
    const float r = platform::Random::Range(100.0f, 220.0f);
    // pushed from below and behind the wall's own middle, as the lose band pushes
    const glm::vec3 wall = transform().Position();
    body->AddForceAtPosition({0.0f, 0.0f, r}, {wall.x, wall.y - 2.0f, wall.z - 1.0f});
}
