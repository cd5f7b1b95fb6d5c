// World poses are kept between reads: whatever moves an object, or any object above it, must be
// seen by every object below it at once, and the numbers must be those composed afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/engine/world.h"

namespace norvo {
namespace {

// Root > Arm > Hand, with a sibling of Arm that nothing here moves.
struct Chain {
  explicit Chain(World& w)
      : root(w.CreateObject("Root")), arm(w.CreateObject("Arm")), hand(w.CreateObject("Hand")),
        aside(w.CreateObject("Aside")) {
    arm->transform().SetParent(&root->transform(), false);
    hand->transform().SetParent(&arm->transform(), false);
    aside->transform().SetParent(&root->transform(), false);
    root->transform().setLocalPosition({1, 2, 3});
    root->transform().setLocalEulerAngles({0, 30, 0});
    arm->transform().setLocalPosition({0, 0, 2});
    arm->transform().setLocalScale({2, 2, 2});
    hand->transform().setLocalPosition({0.5f, 0, 1});
    hand->transform().setLocalEulerAngles({10, 0, 0});
    aside->transform().setLocalPosition({-3, 0, 0});
  }
  SceneObject *root, *arm, *hand, *aside;
};

bool Same(const Mat4& a, const Mat4& b) { return std::ranges::equal(a.m, b.m); }

void ExpectSamePose(const Transform& kept, const Transform& fresh) {
  EXPECT_EQ(kept.position(), fresh.position());
  EXPECT_EQ(kept.rotation(), fresh.rotation());
  EXPECT_EQ(kept.lossyScale(), fresh.lossyScale());
  EXPECT_TRUE(Same(kept.localToWorldMatrix(), fresh.localToWorldMatrix()));
  EXPECT_TRUE(Same(kept.worldToLocalMatrix(), fresh.worldToLocalMatrix()));
}

struct Move {
  const char* what;
  bool movesAside;
  std::function<void(Chain&)> apply;
};

class KeptPoses : public testing::TestWithParam<Move> {};

TEST_P(KeptPoses, FollowAMoveAboveOrOfTheObjectAndMatchAFreshComposition) {
  World w;
  Chain kept(w);
  // Read everything once, so that every pose below is a kept one.
  for (SceneObject* o : {kept.root, kept.arm, kept.hand, kept.aside}) (void)o->transform().worldToLocalMatrix();
  const uint64_t handBefore = kept.hand->transform().poseVersion();
  const uint64_t asideBefore = kept.aside->transform().poseVersion();
  const Vec3 handWas = kept.hand->transform().position();

  GetParam().apply(kept);
  Chain fresh(w);
  GetParam().apply(fresh);

  ExpectSamePose(kept.hand->transform(), fresh.hand->transform());
  ExpectSamePose(kept.aside->transform(), fresh.aside->transform());
  EXPECT_NE(kept.hand->transform().position(), handWas);
  EXPECT_NE(kept.hand->transform().poseVersion(), handBefore) << "whoever copied the hand's pose must look again";
  EXPECT_EQ(kept.aside->transform().poseVersion() != asideBefore, GetParam().movesAside);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, KeptPoses,
    testing::Values(
        Move{"RootPlaced", true, [](Chain& c) { c.root->transform().setPosition({5, 0, -1}); }},
        Move{"RootTurned", true, [](Chain& c) { c.root->transform().Rotate({0, 45, 0}, true); }},
        Move{"RootScaled", true, [](Chain& c) { c.root->transform().setLocalScale({3, 1, 1}); }},
        Move{"ArmTranslated", false, [](Chain& c) { c.arm->transform().Translate({0, 1, 0}); }},
        Move{"ArmLookingAway", false, [](Chain& c) { c.arm->transform().LookAt({9, 9, 9}); }},
        Move{"HandPlacedInTheWorld", false,
             [](Chain& c) { c.hand->transform().SetPositionAndRotation({0, 7, 0}, Quat::Euler(0, 90, 0)); }},
        // Its local values stay, under another parent.
        Move{"HandMovedToTheSibling", false,
             [](Chain& c) { c.hand->transform().SetParent(&c.aside->transform(), false); }},
        Move{"ArmLeftForTheTop", false, [](Chain& c) { c.arm->transform().SetParent(nullptr, false); }},
        // Twice in a row: the second move must still reach the hand.
        Move{"RootMovedTwice", true,
             [](Chain& c) {
               c.root->transform().setLocalPosition({0, 0, 0});
               c.root->transform().setLocalPosition({0, -4, 0});
             }}),
    [](const testing::TestParamInfo<Move>& info) { return std::string(info.param.what); });

TEST(KeptPoses, AChildReadBetweenTwoMovesOfItsParentSeesBoth) {
  World w;
  Chain c(w);
  const uint64_t first = c.hand->transform().poseVersion();
  c.arm->transform().setLocalPosition({0, 0, 4});
  const uint64_t second = c.hand->transform().poseVersion();
  const Vec3 between = c.hand->transform().position();
  c.root->transform().setLocalPosition({0, 10, 0});
  EXPECT_NE(second, first);
  EXPECT_NE(c.hand->transform().poseVersion(), second);
  EXPECT_NEAR(c.hand->transform().position().y - between.y, 8, 1e-4f) << "10 up from the root, 2 less than before";
}

TEST(MovedObjects, AWatchedObjectIsListedOnceHoweverOftenItOrAParentMovesBetweenTakes) {
  World w;
  Chain c(w);
  c.hand->transform().Watch();
  (void)c.hand->transform().poseVersion();
  (void)w.TakeMovedObjects();
  for (int i = 0; i < 5; ++i) {
    c.root->transform().setLocalPosition({static_cast<float>(i), 1, 0});
    (void)c.hand->transform().position();  // read between the moves, so each one counts
  }
  EXPECT_EQ(w.TakeMovedObjects(), std::vector<SceneObject*>{c.hand}) << "the unwatched root and arm are not listed";
  EXPECT_TRUE(w.TakeMovedObjects().empty());
  c.arm->transform().setLocalScale({1, 1, 1});
  EXPECT_EQ(w.TakeMovedObjects(), std::vector<SceneObject*>{c.hand});
}

TEST(Tags, ObjectsAreFoundByTheirCurrentTagInCreationOrder) {
  World w;
  SceneObject* first = w.CreateObject("First");
  SceneObject* second = w.CreateObject("Second");
  SceneObject* third = w.CreateObject("Third");
  third->tag = "Player";
  first->tag = "Player";  // retagged after a newer one: still found first
  SceneObject* hidden = w.CreateObject("Hidden");
  hidden->tag = "Player";
  hidden->SetActive(false);
  EXPECT_EQ(w.FindObjectsWithTag("Player"), (std::vector<SceneObject*>{first, third}));
  EXPECT_EQ(w.FindWithTag("Player"), first);

  first->tag = "Untagged";
  second->tag = second->tag;  // the same tag again changes nothing
  EXPECT_EQ(w.FindObjectsWithTag("Player"), (std::vector<SceneObject*>{third}));
  EXPECT_EQ(w.FindObjectsWithTag("Untagged"), (std::vector<SceneObject*>{first, second}));

  w.Destroy(third);
  w.Tick(0.02f);
  EXPECT_TRUE(w.FindObjectsWithTag("Player").empty());
  EXPECT_EQ(w.FindWithTag("Nobody"), nullptr);
}

}  // namespace
}  // namespace norvo
