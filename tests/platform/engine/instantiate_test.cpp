// References that cannot dangle, copies of object trees, and templates.
#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "probe.h"

namespace norvo::testing {
namespace {

// Checks that a copy of a template tree stands on its own and that a Ref reads empty once its
// target is destroyed. SetUp writes a crate template and a scene whose Holder refers to that
// template. A test then builds its own world over this data, loads the template and copies it with
// Instantiate. The Journal, where Probe components note their lifecycle calls, outlives the single
// worlds and is therefore cleared before each test.
class Instantiate : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    // A crate with a lid; the crate's probe points at its lid (inside) and at "Outside".
    data.write("templates/crate.json", R"({"object": {
      "name": "Crate", "layer": 5, "tag": "Loot",
      "components": [{"type": "Probe", "id": "crateProbe", "other": {"ref": "lid"}, "hits": 3,
                      "list": [{"ref": "lid"}, null]}],
      "children": [{"id": "lid", "name": "Lid", "position": [0, 1, 0],
                    "components": [{"type": "Probe", "otherProbe": {"ref": "crateProbe"}}]}]
    }})");
    data.scene("s", R"({"objects": [
      {"id": "outside", "name": "Outside"},
      {"name": "Holder", "components": [{"type": "Probe", "other": {"template": "templates/crate"}}]}
    ]})");
  }
  TestData data;
};

TEST_F(Instantiate, CopiesEveryFieldAndRedirectsInnerReferences) {
  World world(WorldOptions{}.withData(data.dir()));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  SceneObject* tmpl = world.templates().Load("templates/crate");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->isTemplate());
  EXPECT_FALSE(tmpl->activeInHierarchy()) << "templates never run";

  SceneObject* outside = world.Find("Outside");
  // The data leaves this entry null. Filling it with a scene object gives the tree one reference
  // that points out of it, next to those that point inside.
  tmpl->GetComponent<Probe>()->list[1] = Ref<SceneObject>(outside);  // a reference leaving the tree
  // Set in code and absent from the JSON, so the copy can get 42 only from the live template, not
  // by reading the file again.
  tmpl->GetComponent<Probe>()->secret = 42;

  SceneObject* copy = world.Instantiate(*tmpl, {5, 0, 0}, Quat::identity());
  ASSERT_NE(copy, tmpl);
  EXPECT_EQ(copy->name, "Crate");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->tag, "Loot");
  EXPECT_EQ(copy->templatePath(), "templates/crate");
  Transform* lid = copy->transform().Find("Lid");
  ASSERT_NE(lid, nullptr);
  // The lid sits 1 above the crate, and the crate was placed at (5, 0, 0).
  EXPECT_EQ(lid->position(), Vec3(5, 1, 0));

  auto* probe = copy->GetComponent<Probe>();
  EXPECT_EQ(probe->hits, 3);
  EXPECT_EQ(probe->secret, 42) << "unreflected fields are copied too";
  EXPECT_EQ(probe->other.get(), &lid->object()) << "inner reference goes to the copy";
  EXPECT_EQ(probe->list[0].get(), &lid->object());
  EXPECT_EQ(probe->list[1].get(), outside) << "outer reference stays";
  // The reference upwards, from the child's component to the root's, is redirected as well.
  EXPECT_EQ(lid->object().GetComponent<Probe>()->otherProbe.get(), probe);
  // The template itself still points at its own parts.
  EXPECT_EQ(tmpl->GetComponent<Probe>()->other.get(), &tmpl->transform().Find("Lid")->object());
  // The crate's calls appear once although template and copy both exist, so they are the copy's.
  // Holder's come from loading the scene, and within the copy the parent goes before the child.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Holder.Awake", "Holder.OnEnable", "Crate.Awake", "Crate.OnEnable",
                                                 "Lid.Awake", "Lid.OnEnable"}));
}

TEST_F(Instantiate, AChangedTemplateIsCopiedWithTheChange) {
  World world(WorldOptions{}.withData(data.dir()));
  SceneObject* tmpl = world.templates().Load("templates/crate");
  ASSERT_NE(tmpl, nullptr);
  SceneObject* before = world.Instantiate(*tmpl);
  // Changes the loaded template between two copies: the first keeps its 3 because it holds its own
  // fields, the second takes 99.
  tmpl->GetComponent<Probe>()->hits = 99;
  tmpl->name = "BigCrate";
  SceneObject* after = world.Instantiate(*tmpl);
  EXPECT_EQ(before->GetComponent<Probe>()->hits, 3);
  EXPECT_EQ(after->GetComponent<Probe>()->hits, 99);
  EXPECT_EQ(after->name, "BigCrate");
  // A reference from scene data to a template is the same live template.
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  // The same pointer shows that the scene, loaded later, reuses the template already in memory
  // with its changes instead of loading a fresh one.
  EXPECT_EQ(world.Find("Holder")->GetComponent<Probe>()->other.get(), tmpl);
}

TEST_F(Instantiate, ReferencesReadEmptyOnceTheTargetIsDestroyed) {
  World world(WorldOptions{}.withData(data.dir()));
  SceneObject* tmpl = world.templates().Load("templates/crate");
  SceneObject* copy = world.Instantiate(*tmpl);
  // One reference of each kind: to the object, its component, its transform, a component on the
  // child, and a copy of another reference. Destroying the root has to empty them all.
  Ref<SceneObject> obj(copy);
  Ref<Probe> comp(copy->GetComponent<Probe>());
  Ref<Transform> tr(&copy->transform());
  Ref<Probe> lidProbe(copy->transform().Find("Lid")->object().GetComponent<Probe>());
  Ref<SceneObject> alias = obj;
  world.Tick(0.02f);
  world.Destroy(copy);
  // Destroy does not take effect until the end of a frame, so the references are read after this
  // tick.
  world.Tick(0.02f);
  for (bool alive : {static_cast<bool>(obj), static_cast<bool>(comp), static_cast<bool>(tr),
                     static_cast<bool>(lidProbe), static_cast<bool>(alias)})
    EXPECT_FALSE(alive);
  EXPECT_EQ(comp.get(), nullptr);
  EXPECT_TRUE(obj == nullptr);
}

TEST_F(Instantiate, ParentedCopiesTakeTheParentsPose) {
  World world(WorldOptions{}.withData(data.dir()));
  SceneObject* base = world.CreateObject("Base");
  base->transform().setPosition({10, 0, 0});
  // Turned by 90 degrees so that world and local axes differ; without the turn a mix-up of the two
  // would be harder to see.
  base->transform().setRotation(Quat::Euler(0, 90, 0));
  SceneObject* tmpl = world.templates().Load("templates/crate");
  // The position is meant in world space even though a parent is given: the copy ends up at (10,
  // 0, 5), and its local position is worked out from Base.
  SceneObject* copy = world.Instantiate(*tmpl, {10, 0, 5}, Quat::identity(), base);
  EXPECT_EQ(copy->transform().parent(), &base->transform());
  Vec3 p = copy->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  // Local offset of 5 forward in world is 5 to the parent's left when it faces +X.
  EXPECT_NEAR(copy->transform().localPosition().x, -5, 1e-4);
}

}  // namespace
}  // namespace norvo::testing
