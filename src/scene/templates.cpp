#include "scene/templates.h"

#include <glm/gtc/matrix_transform.hpp>

#include "cubes/cube_controller.h"
#include "cubes/lose_trigger.h"
#include "cubes/return_particles_to_pool.h"
#include "cubes/speed_check_wall.h"
#include "platform/scene/physics_components.h"
#include "platform/scene/render_components.h"

using platform::BoxCollider;
using platform::GameObject;
using platform::MeshRenderer;
using platform::PhysicsMaterial;

namespace templates {
namespace {

// Board geometry, local to the board's origin, which stands at (0, 0.97, 7.35) for the first
// board: the ground's top is at world y 0.405 (a resting 1.15 m cube's centre at 0.98), the
// ground runs from z -0.3 to 15.0 and the far wall's inner face is at z = 15.0. The side walls
// stand a little clear of a throwing cube dragged as far as its board lets it: a cube that
// touches a wall settles at once, and one that did so on its way over the lose line would
// lose the game with a legal throw. The main board's inner faces are at x = +-2.7.
constexpr float kBoardY = 0.97f;
constexpr float kBoardZ = 7.35f;
constexpr float kGroundTop = 0.405f - kBoardY;
constexpr float kGroundThickness = 0.6f;
constexpr float kNearZ = -0.3f - kBoardZ;
constexpr float kFarZ = 15.0f - kBoardZ;
constexpr float kCubeHalf = 0.575f;
constexpr float kWallClearance = 0.065f;  // 2.06 + 0.575 + 0.065 = 2.7 on the main board
constexpr float kWallThickness = 0.3f;
constexpr float kWallHeight = 1.0f;
// Invisible barriers stand on the walls and reach far above them: a launched merge flies 4-5 m
// high and must come down on the board, not beside it. Only the side walls themselves count as
// "Wall" for a cube that hits them; the barriers and the far wall are plain bodies.
constexpr float kBarrierHeight = 9.0f;
// The barriers start this far above the walls: out of reach of a cube resting by a wall (whose
// bounds end 1.6 m up), so it touches one body there, not two; far too narrow a slit for a cube.
constexpr float kBarrierGap = 0.3f;

// The board's trigger volumes, in world z for the first board, across the whole board from
// the ground to 2 m above it. A cube trips the lose line only when its centre comes nearer
// than z = 3.1, just outside the band 3.15-4.1 in which resting cubes are pushed back.
constexpr float kLoseLineNearZ = 2.0f;
// A cube that is not turned reaches 0.575 m from its centre, so it touches this edge when its
// centre is at 2.55 + 0.575 = 3.125, the 3.1 given above.
constexpr float kLoseLineFarZ = 2.55f;
constexpr float kSpeedWallNearZ = 4.6f;
constexpr float kSpeedWallFarZ = 4.9f;
constexpr float kTriggerHeight = 2.0f;
constexpr float kSpeedWallLimit = 1.5f;  // m/s along the board

glm::mat4 BoxPart(glm::vec3 center, glm::vec3 size) {
    // The matrix scales first and moves second, so the centre stays in the parent's units and is
    // not multiplied by the size.
    return glm::scale(glm::translate(glm::mat4(1.0f), center), size);
}

void AddStaticBox(GameObject& parent, const std::string& name, const std::string& tag,
                  glm::vec3 center, glm::vec3 size, PhysicsMaterial material) {
    // The part gets a collider but neither a Rigidbody nor a renderer: it does not move and is not
    // seen. What the player sees is drawn by the parts of the board's own MeshRenderer.
    GameObject& part = parent.scene().CreateObject(name);
    part.tag = tag;
    part.SetParent(&parent);
    // Set after the parent, so that the position counts from the board's origin.
    part.transform().SetLocalPosition(center);
    auto& collider = part.AddComponent<BoxCollider>();
    collider.size = size;
    collider.SetMaterial(material);
}

// A trigger volume across the board between two world z of the first board.
GameObject& AddTriggerVolume(GameObject& board, const std::string& name, float innerX, float nearZ,
                             float farZ) {
    GameObject& part = board.scene().CreateObject(name);
    part.SetParent(&board);
    part.transform().SetLocalPosition(
        {0.0f, kGroundTop + kTriggerHeight * 0.5f, (nearZ + farZ) * 0.5f - kBoardZ});
    auto& volume = part.AddComponent<BoxCollider>();
    volume.size = {innerX * 2.0f, kTriggerHeight, farZ - nearZ};
    volume.isTrigger = true;
    return part;
}

}  // namespace

platform::Template NumberedCube(const std::string& name) {
    return {name, [](GameObject& cube) {
                cube.transform().SetLocalScale(1.15f);
                auto& collider = cube.AddComponent<BoxCollider>();
                collider.SetMaterial(
                    {0.3f, 0.6f, platform::CombineMode::Average, platform::CombineMode::Average});
                auto& body = cube.AddComponent<platform::Rigidbody>();
                body.mass = 1.0f;
                auto& renderer = cube.AddComponent<MeshRenderer>();
                // Made anew each time the lambda runs, so changing one cube's material does not
                // change the others.
                renderer.materials.push_back(std::make_shared<platform::Material>());
                auto& trail = cube.AddComponent<platform::TrailRenderer>();
                trail.width = 0.8f;
                auto& controller = cube.AddComponent<CubeController>();

                static const char* kFaces[] = {"Front", "Back", "Left", "Right", "Top", "Bottom"};
                // The controller collects the six texts in the order of kFaces, so numberTexts[0]
                // is the Front one.
                for (const char* face : kFaces) {
                    GameObject& label = cube.scene().CreateObject(std::string("Number ") + face);
                    label.SetParent(&cube);
                    auto& text = label.AddComponent<platform::TextMesh>();
                    text.onFace = true;
                    controller.numberTexts.push_back(&text);
                }
                // Has to come after the loop, since front() needs a filled list; it picks the
                // Front text.
                renderer.faceLabel = controller.numberTexts.front();

                GameObject& line = cube.scene().CreateObject("Target Line");
                line.SetParent(&cube);
                auto& aim = line.AddComponent<platform::LineRenderer>();
                // Both ends lie on the cube's own z axis, a little below its centre; for a cube
                // that is not turned, the line runs towards the far wall.
                aim.from = {0.0f, -0.56f, 0.75f};
                aim.to = {0.0f, -0.56f, 13.0f};
                aim.width = 0.07f;
                aim.color = {1.0f, 1.0f, 1.0f, 0.45f};
                controller.targetLine = &line;
            }};
}

platform::Template Board(const std::string& name, const Theme& look, int platformType,
                         float dragLimit) {
    const float innerX = dragLimit + kCubeHalf + kWallClearance;
    return {
        name, [look, platformType, innerX](GameObject& board) {
            auto& renderer = board.AddComponent<MeshRenderer>();
            renderer.materials = {
                std::make_shared<platform::Material>(platform::Material{"Walls", look.walls}),
                std::make_shared<platform::Material>(platform::Material{"Ground", look.ground})};
            renderer.parts.clear();

            const PhysicsMaterial ground{0.0f, 0.6f, platform::CombineMode::Average,
                                         platform::CombineMode::Average};
            const PhysicsMaterial wall{0.2f, 0.3f, platform::CombineMode::Average,
                                       platform::CombineMode::Average};
            const float length = kFarZ - kNearZ;
            const float outerX = innerX + kWallThickness;
            const float wallY = kGroundTop + kWallHeight * 0.5f;
            const float midZ = (kFarZ + kNearZ) * 0.5f;

            const glm::vec3 groundCenter{0.0f, kGroundTop - kGroundThickness * 0.5f, midZ};
            const glm::vec3 groundSize{outerX * 2.0f, kGroundThickness, length + kWallThickness};
            const glm::vec3 sideSize{kWallThickness, kWallHeight, length + kWallThickness};
            const glm::vec3 farCenter{0.0f, wallY, kFarZ + kWallThickness * 0.5f};
            const glm::vec3 farSize{outerX * 2.0f, kWallHeight, kWallThickness};
            const float sideZ = midZ + kWallThickness * 0.5f;

            const float barrierBottom = kGroundTop + kWallHeight + kBarrierGap;
            const float barrierHeight = kGroundTop + kBarrierHeight - barrierBottom;
            const float barrierY = barrierBottom + barrierHeight * 0.5f;
            const glm::vec3 sideBarrier{kWallThickness, barrierHeight, sideSize.z};
            const float sideX = innerX + kWallThickness * 0.5f;
            const float farY = kGroundTop + kBarrierHeight * 0.5f;
            const glm::vec3 farBarrier{farSize.x, kBarrierHeight, kWallThickness};
            AddStaticBox(board, "Ground", "Untagged", groundCenter, groundSize, ground);
            AddStaticBox(board, "Left Wall", "Wall", {-sideX, wallY, sideZ}, sideSize, wall);
            AddStaticBox(board, "Right Wall", "Wall", {sideX, wallY, sideZ}, sideSize, wall);
            AddStaticBox(board, "Left Barrier", "Untagged", {-sideX, barrierY, sideZ}, sideBarrier,
                         wall);
            AddStaticBox(board, "Right Barrier", "Untagged", {sideX, barrierY, sideZ}, sideBarrier,
                         wall);
            AddStaticBox(board, "Far Wall", "Untagged", {farCenter.x, farY, farCenter.z},
                         farBarrier, wall);

            renderer.parts.push_back({BoxPart(groundCenter, groundSize), 1});
            renderer.parts.push_back({BoxPart({-sideX, wallY, sideZ}, sideSize), 0});
            renderer.parts.push_back({BoxPart({sideX, wallY, sideZ}, sideSize), 0});
            renderer.parts.push_back({BoxPart(farCenter, farSize), 0});

            GameObject& loseLine =
                AddTriggerVolume(board, "Lose Line", innerX, kLoseLineNearZ, kLoseLineFarZ);
            loseLine.AddComponent<LoseTrigger>().platformType = platformType;
            GameObject& speedWall =
                AddTriggerVolume(board, "Speed Wall", innerX, kSpeedWallNearZ, kSpeedWallFarZ);
            speedWall.AddComponent<SpeedCheckWall>().velocityLimit = kSpeedWallLimit;

            // The red mark in front of which cubes must not come to rest.
            GameObject& mark = board.scene().CreateObject("Lose Line Mark");
            mark.SetParent(&board);
            auto& markRenderer = mark.AddComponent<MeshRenderer>();
            markRenderer.materials.push_back(std::make_shared<platform::Material>(
                platform::Material{"Lose Line", {0.93f, 0.25f, 0.3f, 1.0f}}));
            markRenderer.parts = {{BoxPart({0.0f, kGroundTop + 0.005f, 2.55f - kBoardZ},
                                           {innerX * 2.0f, 0.01f, 0.08f}),
                                   0}};
        }};
}

platform::Template ScoreToAdd() {
    // Sets only the look; the text is left for whoever creates the label.
    return {"ScoreToAdd", [](GameObject& label) {
                auto& text = label.AddComponent<platform::TextMesh>();
                text.height = 4.5f;
                text.color = {1.0f, 1.0f, 1.0f, 1.0f};
            }};
}

platform::Template BuffCube(const std::string& name, bool isBomb, bool isAltMode) {
    return {
        name, [isBomb, isAltMode](GameObject& cube) {
            cube.transform().SetLocalScale(0.596f);
            auto& collider = cube.AddComponent<BoxCollider>();
            collider.SetMaterial(
                {0.3f, 0.6f, platform::CombineMode::Average, platform::CombineMode::Average});
            cube.AddComponent<platform::Rigidbody>().mass = 1.0f;
            auto& renderer = cube.AddComponent<MeshRenderer>();
            renderer.parts.clear();
            auto material = [&](const char* label, glm::vec4 color) {
                renderer.materials.push_back(
                    std::make_shared<platform::Material>(platform::Material{label, color}));
                return int(renderer.materials.size()) - 1;
            };
            if (isBomb) {
                // a dark, rounded-looking body with a cap, a fuse and a glowing tip
                const int body = material("Bomb", {0.16f, 0.17f, 0.22f, 1.0f});
                const int cap = material("Bomb Cap", {0.3f, 0.32f, 0.4f, 1.0f});
                const int fuse = material("Fuse", {0.8f, 0.64f, 0.4f, 1.0f});
                const int spark = material("Spark", {1.0f, 0.62f, 0.18f, 1.0f});
                renderer.parts.push_back({BoxPart({0, 0, 0}, {1.0f, 0.86f, 1.0f}), body});
                renderer.parts.push_back({BoxPart({0, 0, 0}, {0.86f, 1.0f, 0.86f}), body});
                renderer.parts.push_back({BoxPart({0, 0.55f, 0}, {0.34f, 0.14f, 0.34f}), cap});
                renderer.parts.push_back({BoxPart({0, 0.72f, 0}, {0.08f, 0.22f, 0.08f}), fuse});
                renderer.parts.push_back({BoxPart({0, 0.86f, 0}, {0.16f, 0.12f, 0.16f}), spark});
            } else {
                // eight coloured cubies: a cube of every colour at once
                const glm::vec4 colors[8] = {{0.91f, 0.28f, 0.31f, 1}, {0.96f, 0.69f, 0.13f, 1},
                                             {0.25f, 0.55f, 0.94f, 1}, {0.29f, 0.77f, 0.42f, 1},
                                             {0.62f, 0.36f, 0.95f, 1}, {0.98f, 0.45f, 0.7f, 1},
                                             {0.15f, 0.78f, 0.82f, 1}, {0.98f, 0.55f, 0.2f, 1}};
                for (int i = 0; i < 8; ++i) {
                    const glm::vec3 at{(i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f,
                                       (i & 4) ? 0.25f : -0.25f};
                    renderer.parts.push_back(
                        {BoxPart(at, glm::vec3(0.48f)), material("Color", colors[i])});
                }
            }
            auto& trail = cube.AddComponent<platform::TrailRenderer>();
            trail.width = 0.45f;
            auto& controller = cube.AddComponent<CubeController>();
            controller.isBombCube = isBomb;
            controller.isColorCube = !isBomb;
            controller.isAltMode = isAltMode;

            GameObject& line = cube.scene().CreateObject("Target Line");
            line.SetParent(&cube);
            auto& aim = line.AddComponent<platform::LineRenderer>();
            // on the ground in front of the resting buff cube (its centre 0.3 m up), ending
            // before the far wall as the numbered cubes' line does
            aim.from = {0.0f, -0.27f, 0.75f};
            aim.to = {0.0f, -0.27f, 13.0f};
            aim.width = 0.07f;
            aim.color = {1.0f, 1.0f, 1.0f, 0.45f};
            controller.targetLine = &line;
        }};
}

// The caller chooses the name, colour and number of particles; speed, lifetime, size and gravity
// are the same for every blast.
platform::Template Blast(const std::string& name, glm::vec4 color, bool multicolor, int count) {
    return {name, [color, multicolor, count](GameObject& fx) {
                auto& ps = fx.AddComponent<platform::ParticleSystem>();
                ps.burstCount = count;
                ps.speedMin = 3.0f;
                ps.speedMax = 8.0f;
                ps.lifetimeMin = 0.5f;
                ps.lifetimeMax = 0.9f;
                ps.sizeMin = 0.12f;
                ps.sizeMax = 0.3f;
                ps.gravity = 3.0f;
                ps.startColor = color;
                ps.multicolor = multicolor;
                fx.AddComponent<ReturnParticlesToPool>();
            }};
}

platform::Template Confetti() {
    return {"Confetti", [](GameObject& fx) {
                auto& ps = fx.AddComponent<platform::ParticleSystem>();
                ps.burstCount = 36;
                ps.speedMin = 2.5f;
                ps.speedMax = 6.0f;
                ps.lifetimeMin = 0.6f;
                ps.lifetimeMax = 1.1f;
                ps.sizeMin = 0.08f;
                ps.sizeMax = 0.16f;
                // No startColor is given here, unlike in Blast, and gravity is left at the
                // particle system's default.
                ps.multicolor = true;
                fx.AddComponent<ReturnParticlesToPool>();
            }};
}

platform::Template LevelUp() {
    return {"LevelUp", [](GameObject& fx) {
                auto& ps = fx.AddComponent<platform::ParticleSystem>();
                // The main burst goes out in a cone, while the sparkles below keep the system's
                // default shape.
                ps.shape = platform::ParticleSystem::Shape::Cone;
                ps.coneAngle = 20.0f;
                ps.burstCount = 18;
                ps.speedMin = 3.0f;
                ps.speedMax = 5.5f;
                ps.gravity = 2.0f;
                ps.sizeMin = 0.12f;
                ps.sizeMax = 0.22f;
                fx.AddComponent<ReturnParticlesToPool>();

                // The sparkles need an object of their own because their burst has other settings.
                // It is a child of the effect, so it moves with it, and it has no
                // ReturnParticlesToPool: the one on the parent stands for the whole effect.
                GameObject& ring = fx.scene().CreateObject("Sparkles");
                ring.SetParent(&fx);
                auto& sparkles = ring.AddComponent<platform::ParticleSystem>();
                sparkles.burstCount = 24;
                sparkles.speedMin = 1.5f;
                sparkles.speedMax = 3.0f;
                sparkles.gravity = 1.0f;
                sparkles.sizeMin = 0.05f;
                sparkles.sizeMax = 0.1f;
            }};
}

}  // namespace templates
