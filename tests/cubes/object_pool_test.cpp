/*
 * Checks the pool that hands out scene objects and takes them back for reuse. Most tests use a
 * small probe template whose objects note their position whenever they are enabled, which shows
 * whether an object was moved before or after it woke. The pool keeps one record per template
 * name, listing the objects that are free; an object that is out is not in the list. Cubes and the
 * board go through the same pool, so the loaded game supplies those for the remaining tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_scene_fixture.h"

namespace {

using platform::GameObject;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// Notes where its object stands each time it is enabled.
class PositionAtEnable : public platform::Component {
  public:
    // Keeps a reference, not a copy, so the list has to outlive every object that may still be
    // enabled.
    explicit PositionAtEnable(std::vector<glm::vec3>& seen) : seen_(seen) {}
    void OnEnable() override { seen_.push_back(transform().Position()); }

  private:
    std::vector<glm::vec3>& seen_;
};

class ObjectPoolTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Frames(1);  // the game has loaded
        // Throws away what loading has logged.
        platform::Log::TakeRecent();
    }

    GameObject& Spawn(glm::vec3 at, PoolType type = PoolType::Gameobject,
                      glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        return ObjectPoolManager::SpawnObject(probe, at, rotation, type);
    }

    std::vector<glm::vec3> enabledAt;
    // The function runs when a new object is built, so a reused probe still has its one component
    // and adds one entry per request.
    const platform::Template probe{
        "Probe", [this](GameObject& o) { o.AddComponent<PositionAtEnable>(enabledAt); }};
};

const PooledObjectInfo* Record(const std::string& name) {
    for (const PooledObjectInfo& p : ObjectPoolManager::Instance->ObjectPools)
        if (p.LookupString == name) return &p;
    return nullptr;
}

std::string ParentName(const GameObject& o) {
    const platform::Transform* p = o.transform().Parent();
    return p ? p->Owner().name : "";
}

TEST_F(ObjectPoolTest, TheFirstRequestMakesANewObjectNamedAfterTheTemplate) {
    ASSERT_EQ(Record("Probe"), nullptr);
    GameObject& made = Spawn({1, 2, 3});
    EXPECT_EQ(made.name, "Probe(Clone)");
    EXPECT_TRUE(made.ActiveInHierarchy());
    platform::ExpectNear(made.transform().Position(), {1, 2, 3}, 1e-5f);
    ASSERT_NE(Record("Probe"), nullptr);
    EXPECT_TRUE(Record("Probe")->InactiveObjects.empty());

    GameObject& second = Spawn({0, 0, 0});
    EXPECT_NE(&second, &made) << "the first one is still out";
}

// The order inside the pool matters: position and rotation are set while the object is still
// inactive. If it were enabled first, whatever runs on enabling would see the place where it was
// given back, here (1, 2, 3) instead of (-4, 5, 6).
TEST_F(ObjectPoolTest, AnObjectGivenBackIsHandedOutAgainMovedBeforeItWakes) {
    GameObject& first = Spawn({1, 2, 3});
    ObjectPoolManager::ReturnObjectToPool(first);
    EXPECT_FALSE(first.ActiveSelf());
    EXPECT_THAT(Record("Probe")->InactiveObjects, ElementsAre(&first));

    const glm::quat turned = platform::QuatFromEuler({0, 90, 0});
    GameObject& again = Spawn({-4, 5, 6}, PoolType::Gameobject, turned);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ActiveSelf());
    EXPECT_TRUE(Record("Probe")->InactiveObjects.empty());
    EXPECT_NEAR(again.transform().EulerAngles().y, 90.0f, 1e-3f);
    ASSERT_EQ(enabledAt.size(), 2u);
    platform::ExpectNear(enabledAt.back(), {-4, 5, 6}, 1e-5f);  // already there when enabled
}

TEST_F(ObjectPoolTest, AFreeObjectThatWasDestroyedIsSkipped) {
    GameObject& first = Spawn({0, 0, 0});
    ObjectPoolManager::ReturnObjectToPool(first);
    // The object was free when it was destroyed, so the pool must not hand it out on the next
    // request but build a new one.
    first.Destroy();

    GameObject& made = Spawn({1, 1, 1});
    EXPECT_NE(&made, &first);
    EXPECT_EQ(made.name, "Probe(Clone)");
    EXPECT_TRUE(made.ActiveInHierarchy());
}

class NotPooledTest : public ObjectPoolTest, public testing::WithParamInterface<std::string> {};

TEST_P(NotPooledTest, GivingItBackLogsAndLeavesItActive) {
    Spawn({0, 0, 0});  // a "Probe" record exists
    GameObject& stranger = scene->CreateObject(GetParam());
    platform::Log::TakeRecent();

    ObjectPoolManager::ReturnObjectToPool(stranger);
    EXPECT_THAT(platform::Log::TakeRecent(),
                ElementsAre("Trying to release an object that is not pooled: " + GetParam()));
    EXPECT_TRUE(stranger.ActiveSelf());
}

// An object is taken back only if its name is a known template name followed by "(Clone)".
// "Nobody(Clone)" has the ending but no record, and "Probe" has a record but lacks the ending; it
// is also shorter than the ending's seven characters, so cutting blindly would go wrong.
INSTANTIATE_TEST_SUITE_P(Names, NotPooledTest,
                         testing::Values("Stranger", "Nobody(Clone)", "Probe", "(Clone)", ""));

TEST_F(ObjectPoolTest, ACubeGivenBackIsKinematicNotThrowingNotHeldAndUntagged) {
    CubeController* cube = Throwing();
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->isThrowing);
    // Tag and hold are set by hand so that each has something to be reset from.
    cube->gameObject().tag = "Throwing";
    cube->isHolding = true;  // taken back in the middle of a drag

    ObjectPoolManager::ReturnObjectToPool(cube->gameObject());
    EXPECT_TRUE(cube->Body().IsKinematic());
    EXPECT_FALSE(cube->isThrowing);
    EXPECT_FALSE(cube->isHolding) << "a reused cube must not follow a pointer nobody pressed";
    EXPECT_EQ(cube->gameObject().tag, "Untagged");
    EXPECT_FALSE(cube->gameObject().ActiveSelf());
}

// A reused object gets a new position and rotation but not a new scale. Code that needs a certain
// size, such as a cube that grows from nothing, has to set it after each request.
TEST_F(ObjectPoolTest, AReusedObjectKeepsItsScale) {
    GameObject& first = Spawn({0, 0, 0});
    first.transform().SetLocalScale(0.5f);
    ObjectPoolManager::ReturnObjectToPool(first);
    GameObject& again = Spawn({2, 0, 0});
    ASSERT_EQ(&again, &first);
    EXPECT_EQ(again.transform().LocalScale(), glm::vec3(0.5f));
}

TEST_F(ObjectPoolTest, NewObjectsGoUnderTheHolderOfTheirKind) {
    GameObject* holder = scene->Find("Pooled Objects");
    ASSERT_NE(holder, nullptr);
    std::vector<std::string> children;
    for (platform::Transform* c : holder->transform().Children())
        children.push_back(c->Owner().name);
    EXPECT_THAT(children, UnorderedElementsAre("Particle Effects", "Cubes", "Game Objects"));

    // Nothing is given back between these requests, so each one builds a new object and its type
    // alone decides the holder. With PoolType::None the object has no parent at all.
    EXPECT_EQ(ParentName(Spawn({0, 0, 0}, PoolType::ParticleSystem)), "Particle Effects");
    EXPECT_EQ(ParentName(Spawn({0, 0, 0}, PoolType::Cube)), "Cubes");
    EXPECT_EQ(ParentName(Spawn({0, 0, 0}, PoolType::Gameobject)), "Game Objects");
    EXPECT_EQ(ParentName(Spawn({0, 0, 0}, PoolType::None)), "");
    EXPECT_EQ(ParentName(Throwing()->gameObject()), "Cubes");
    EXPECT_EQ(ParentName(*gameplay().currentPlatform), "Game Objects");
}

TEST_F(ObjectPoolTest, APlacedObjectUnderAHolderStandsWhereItWasAsked) {
    // The holder is re-parented after placing; the world position must survive it.
    GameObject& made = Spawn({3, -1, 9}, PoolType::Cube);
    platform::ExpectNear(made.transform().Position(), {3, -1, 9}, 1e-5f);
}

}  // namespace
