// Messages by name: receiver required or not, upwards and to children, argument conversion.
#include <gtest/gtest.h>

#include "probe.h"

namespace norvo::testing {
namespace {

// Builds a chain of three objects, Root above Mid above Leaf, with one Probe on each, so the hit
// count of an object tells whether a message got that far.
struct Messages : ::testing::Test {
  void SetUp() override {
    // The journal is one static vector shared by the whole process. It is emptied before the
    // Probes are added, so their Awake and OnEnable lines become its first entries.
    Journal().clear();
    root = world.CreateObject("Root");
    mid = world.CreateObject("Mid");
    leaf = world.CreateObject("Leaf");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    for (SceneObject* o : {root, mid, leaf}) o->AddComponent<Probe>();
    capture.emplace(world.log());
  }
  World world;
  SceneObject *root, *mid, *leaf;
  // Declared after the world, so it is destroyed before the world whose log it was given.
  std::optional<LogCapture> capture;
  int hits(SceneObject* o) { return o->GetComponent<Probe>()->hits; }
};

TEST_F(Messages, ReachEveryComponentOfTheObjectThatAnswers) {
  mid->AddComponent<Listener>();
  mid->SendMessage("Hit");
  EXPECT_EQ(hits(mid), 1);
  EXPECT_EQ(mid->GetComponent<Listener>()->hits, 1);
  EXPECT_EQ(hits(root) + hits(leaf), 0);
}

TEST_F(Messages, UpwardsAndToChildren) {
  // The sender is on the path too: leaf, mid and root each gain 2.
  leaf->SendMessageUpwards("HitBy", {2});
  EXPECT_EQ(hits(root), 2);
  EXPECT_EQ(hits(mid), 2);
  EXPECT_EQ(hits(leaf), 2);
  root->BroadcastMessage("Hit");
  EXPECT_EQ(hits(leaf), 3);
  leaf->SetActive(false);
  root->BroadcastMessage("Hit");
  EXPECT_EQ(hits(leaf), 3) << "inactive children are not broadcast to";
}

TEST_F(Messages, ArgumentsConvertBetweenNumbersAndStrings) {
  // The float is cut to the int parameter, not rounded: 2.9 adds 2, where rounding would add 3.
  root->SendMessage("HitBy", {2.9f});
  EXPECT_EQ(hits(root), 2);
  root->SendMessage("Named", {std::string("one")});
  root->SendMessage("Named", {"two"});
  // The first six entries come from SetUp, where AddComponent wakes and enables a Probe at once.
  // There is no Start line because no frame has run.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Root.Awake", "Root.OnEnable", "Mid.Awake", "Mid.OnEnable",
                                                 "Leaf.Awake", "Leaf.OnEnable", "Root.Named(one)", "Root.Named(two)"}));
  root->SendMessage("Named", {Vec3{}});
  EXPECT_EQ(capture->count(LogLevel::Error, "SendMessage Named on Probe: the arguments do not match"), 1);
}

TEST_F(Messages, ByMemberTheyReachEveryComponentAnsweringTheName) {
  mid->AddComponent<Listener>();
  // The member pointer supplies the name "Hit". Listener is no Probe, yet it registers a method of
  // that name.
  mid->SendMessage<&Probe::Hit>();
  EXPECT_EQ(hits(mid), 1);
  EXPECT_EQ(mid->GetComponent<Listener>()->hits, 1) << "another class answering the name hears it too";
  leaf->SendMessageUpwards<&Probe::HitBy>(2.9f);  // converted to the int parameter here
  EXPECT_EQ(hits(root), 2);
  root->BroadcastMessage<&Probe::HitBy>(1);
  EXPECT_EQ(hits(leaf), 3);
  // Sent from a component instead of an object. In this form the option comes before the
  // arguments, while the form by name takes it last.
  root->GetComponent<Probe>()->SendMessage<&Probe::Named>(SendMessageOptions::RequireReceiver, "three");
  EXPECT_EQ(Journal().back(), "Root.Named(three)");
  EXPECT_TRUE(capture->lines().empty());
}

TEST_F(Messages, MissingReceiverIsAnErrorOnlyWhenRequired) {
  root->SendMessage("Nobody");
  EXPECT_TRUE(capture->lines().empty());
  root->SendMessage("Nobody", {}, SendMessageOptions::RequireReceiver);
  EXPECT_EQ(capture->count(LogLevel::Error, "SendMessage Nobody has no receiver!"), 1);
}

}  // namespace
}  // namespace norvo::testing
