#include "platform/render/internal/box_occlusion.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

enum Face { kRight, kLeft, kTop, kBottom, kFront, kBack };

BoxDraw Cube(glm::vec3 centre, float turn = 0, bool castShadow = true) {
    BoxDraw b;
    b.model = glm::translate(glm::mat4(1), centre);
    b.model = glm::rotate(b.model, glm::radians(turn), glm::vec3(0, 1, 0));
    b.model = glm::scale(b.model, glm::vec3(1.15f));
    b.castShadow = castShadow;
    return b;
}

TEST(BoxOcclusionTest, OnlyTheFacesThatLookAtACloseNeighbourDarken) {
    // A cube, one beside it on +x with a 5 cm gap, one far off, and the board under them.
    const std::vector<BoxDraw> boxes{Cube({0, 0.575f, 0}), Cube({1.2f, 0.575f, 0}),
                                     Cube({-6, 0.575f, 0}), Cube({0, -0.5f, 0}, 0, false)};
    const auto faces = FaceOcclusion(boxes, 0);
    EXPECT_GT(faces[kRight], 0.2f);
    for (Face f : {kLeft, kTop, kBottom, kFront, kBack}) EXPECT_EQ(faces[f], 0.0f) << f;
    const auto beside = FaceOcclusion(boxes, 1);
    EXPECT_NEAR(beside[kLeft], faces[kRight], 1e-5f) << "the two faces that look at each other";
    EXPECT_EQ(beside[kRight], 0.0f);

    // Farther apart, or only half side by side: lighter.
    const std::vector<BoxDraw> apart{Cube({0, 0.575f, 0}), Cube({1.45f, 0.575f, 0})};
    EXPECT_LT(FaceOcclusion(apart, 0)[kRight], faces[kRight]);
    const std::vector<BoxDraw> offset{Cube({0, 0.575f, 0}), Cube({1.2f, 0.575f, 0.6f})};
    EXPECT_LT(FaceOcclusion(offset, 0)[kRight], faces[kRight]);
}

TEST(BoxOcclusionTest, FollowsTheCubesOwnAxesAndStaysBounded) {
    // Turned a quarter, the cube's own -z face looks at the neighbour on world +x.
    std::vector<BoxDraw> boxes{Cube({0, 0.575f, 0}, 90), Cube({1.2f, 0.575f, 0})};
    const auto turned = FaceOcclusion(boxes, 0);
    EXPECT_GT(turned[kBack] + turned[kFront], 0.2f);
    EXPECT_EQ(turned[kRight] + turned[kLeft], 0.0f);

    // Surrounded on every side and squeezed in: never past the most a face may lose.
    boxes = {Cube({0, 0.575f, 0})};
    for (glm::vec3 d : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1),
                        glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)})
        for (int copies = 0; copies < 3; ++copies)
            boxes.push_back(Cube(glm::vec3(0, 0.575f, 0) + 1.16f * d));
    for (float f : FaceOcclusion(boxes, 0)) EXPECT_LE(f, kMaxFaceOcclusion);

    BoxDraw broken = Cube({0, 0.575f, 0});
    broken.model[3].x = std::nanf("");
    boxes = {broken, Cube({1.2f, 0.575f, 0})};
    for (float f : FaceOcclusion(boxes, 0)) EXPECT_EQ(f, 0.0f);
    boxes = {Cube({0, 0.575f, 0}), broken};
    for (float f : FaceOcclusion(boxes, 0)) EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(FaceOcclusion(boxes, 9)[0], 0.0f) << "no such box";
}

}  // namespace
}  // namespace platform
