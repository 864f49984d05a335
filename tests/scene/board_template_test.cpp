// What the board template's bodies are to a cube that touches them.

#include <string>

#include <gtest/gtest.h>

#include "cubes/board.h"
#include "platform/scene/physics_components.h"
#include "scene/templates.h"
#include "support/scene_test_support.h"

namespace {

class BoardTemplateTest : public platform::SceneTest {
  protected:
    platform::GameObject& MakeBoard(float dragLimit = kMainBoardDragLimit) {
        const Theme look{"Test", glm::vec4(1), glm::vec4(1), glm::vec4(1)};
        return scene.Instantiate(templates::Board("Platform", look, 0, dragLimit),
                                 {0.0f, 0.97f, 7.35f}, glm::quat(1, 0, 0, 0));
    }
    /// The inner faces of the side walls, from the middle.
    static float InnerWallX(platform::GameObject& board) {
        float inner = 1e9f;
        for (platform::BoxCollider* c : board.GetComponentsInChildren<platform::BoxCollider>())
            if (c->gameObject().CompareTag("Wall"))
                inner = std::min(
                    inner, std::abs(c->gameObject().transform().Position().x) - c->size.x * 0.5f);
        return inner;
    }
    platform::Scene scene;
};

TEST_F(BoardTemplateTest, OnlyTheSideWallsCountAsWalls) {
    platform::GameObject& board = MakeBoard();
    int walls = 0;
    for (platform::BoxCollider* c : board.GetComponentsInChildren<platform::BoxCollider>()) {
        const platform::GameObject& part = c->gameObject();
        const glm::vec3 at = part.transform().Position();
        if (part.CompareTag("Wall")) {
            ++walls;
            // a side wall: beside the board and no higher than what is drawn
            EXPECT_NEAR(std::abs(at.x) - c->size.x * 0.5f, 2.7f, 0.01f) << part.name;
            EXPECT_LT(at.y + c->size.y * 0.5f, 1.5f) << part.name << " reaches too high";
        } else {
            // the ground, the far wall and the tall invisible barriers are plain bodies: a bomb
            // touching them up in the air must not take them for a wall
            EXPECT_EQ(part.tag, "Untagged") << part.name;
        }
    }
    EXPECT_EQ(walls, 2);
}

TEST_F(BoardTemplateTest, TheBarriersStillCloseTheBoardFarAboveTheWalls) {
    platform::GameObject& board = MakeBoard();
    float highestSide = 0.0f, highestFar = 0.0f;
    for (platform::BoxCollider* c : board.GetComponentsInChildren<platform::BoxCollider>()) {
        const glm::vec3 at = c->gameObject().transform().Position();
        const float top = at.y + c->size.y * 0.5f;
        if (std::abs(at.x) > 2.7f) highestSide = std::max(highestSide, top);
        if (at.z > 7.35f + 7.65f) highestFar = std::max(highestFar, top);
    }
    EXPECT_GT(highestSide, 8.0f);
    EXPECT_GT(highestFar, 8.0f);
}

// A cube dragged as far as its board allows stays clear of the walls: a wall touched on the
// way over the lose line would settle it there and lose the game.
TEST_F(BoardTemplateTest, EachBoardsWallsStandClearOfACubeAtItsDragLimit) {
    for (const float limit : {kMainBoardDragLimit, kAltBoardDragLimit}) {
        platform::GameObject& board = MakeBoard(limit);
        EXPECT_GT(InnerWallX(board), limit + 1.15f * 0.5f + 0.05f) << "drag limit " << limit;
        // the triggers span the board from wall to wall
        for (platform::BoxCollider* c : board.GetComponentsInChildren<platform::BoxCollider>()) {
            const std::string& name = c->gameObject().name;
            if (name == "Lose Line" || name == "Speed Wall") {
                EXPECT_NEAR(c->size.x * 0.5f, InnerWallX(board), 1e-3f) << name;
            }
        }
    }
}

}  // namespace
