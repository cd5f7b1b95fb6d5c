// The battle map as players and enemies use it: every place reachable from the next, every
// spawn point on open ground, every pick-up reachable on foot, walls that stop shots and stairs
// that are climbed, doors that swing clear, spawners over reachable ground and boxes in reach.
// The level is loaded once: it is a square kilometre.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "characters/character_motor.h"
#include "characters/character_system.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "items/character_inventory.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation_service.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "world/door_frame.h"
#include "world/item_spawner.h"
#include "world/item_stocker.h"
#include "world/objects_spawner.h"

namespace norvo::testing {
namespace {

std::string Where(Vec3 p) {
  std::string text = "(";
  text += std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
  return text;
}

float Across(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Ashvale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new World;
    EXPECT_TRUE(world_->scenes().LoadScene("ashvale"));
    for (int i = 0; i < 5; ++i) world_->Tick(0.02f);
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }

  World& world = *world_;
  World::Scope current{world};  // physics queries between frames
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }
  const nav::NavMesh& mesh() { return *world.service<NavigationService>().mesh(); }
  std::vector<SceneObject*> named(std::string_view prefix) {
    std::vector<SceneObject*> out;
    for (SceneObject* o : world.objects())
      if (o->name.starts_with(prefix)) out.push_back(o);
    return out;
  }
  SceneObject& hero() {
    CharacterSystem* mine = LocalPlayerCharacter(world);
    EXPECT_NE(mine, nullptr);
    return mine->object();
  }
  // Puts the local player's character at `p`, facing `yaw`, at rest.
  void place(Vec3 p, float yaw = 0) {
    MouseLock::Of(world).SetMouseLocked(false);
    hero().transform().SetPositionAndRotation(p, Quat::Euler(0, yaw, 0));
    hero().GetComponent<CharacterMotor>()->movement.velocity = Vec3::zero();
  }
  // A point in a building's own frame: its floor slab (the first) stands at its origin.
  Vec3 inside(const std::string& building, Vec3 local) {
    SceneObject* floor = world.Find(building + " Floor 1");
    EXPECT_NE(floor, nullptr) << building;
    if (!floor) return {};
    const Transform& t = floor->transform();
    return t.position() + t.rotation() * local;
  }

  // The walk from the first spawn point to `goal`, which must be complete: its end.
  std::optional<Vec3> walkTo(Vec3 goal, const std::string& what) {
    std::vector<Vec3> corners;
    bool partial = true;
    const Vec3 start = world.Find("PlayerSpawner 1")->transform().position();
    if (!mesh().FindPath(start, goal, corners, &partial) || partial || corners.empty()) {
      ADD_FAILURE() << what << " at " << Where(goal) << " cannot be walked to";
      return std::nullopt;
    }
    return corners.back();
  }

  static World* world_;
};
World* Ashvale::world_ = nullptr;

TEST_F(Ashvale, TheNavigationMeshIsTiledAndJoinsEveryPlaceToTheNext) {
  EXPECT_GT(mesh().tileCount(), 256) << "a square kilometre in 32 m tiles";
  std::vector<SceneObject*> places = named("Place ");
  ASSERT_GE(places.size(), 6u);
  for (size_t k = 0; k < places.size(); ++k) {
    const Vec3 from = places[k]->transform().position(), to = places[(k + 1) % places.size()]->transform().position();
    std::vector<Vec3> corners;
    bool partial = true;
    ASSERT_TRUE(mesh().FindPath(from, to, corners, &partial)) << places[k]->name << " is off the mesh";
    EXPECT_FALSE(partial) << places[k]->name << " to " << places[(k + 1) % places.size()]->name;
  }
}

// The same legs walked by an agent through the crowd, fast, so that each ends within a few
// hundred steps.
TEST_F(Ashvale, AnAgentWalksFromEachPlaceToTheNext) {
  std::vector<SceneObject*> places = named("Place ");
  SceneObject* walker = world.CreateObject("Walker");
  walker->transform().setPosition(places[0]->transform().position());
  auto* agent = walker->AddComponent<NavMeshAgent>();
  agent->speed = 40;
  agent->acceleration = 400;
  steps(1);
  ASSERT_TRUE(agent->isOnNavMesh());
  for (size_t k = 1; k <= places.size(); ++k) {
    const Vec3 goal = places[k % places.size()]->transform().position();
    ASSERT_TRUE(agent->SetDestination(goal)) << places[k % places.size()]->name;
    for (int i = 0; i < 1500 && Across(walker->transform().position(), goal) > 1.5f; ++i) world.Tick(0.05f);
    EXPECT_LT(Across(walker->transform().position(), goal), 1.5f)
        << "towards " << places[k % places.size()]->name << ", stopped at " << Where(walker->transform().position());
  }
  world.Destroy(walker);
  steps(1);
}

TEST_F(Ashvale, ACharacterAtEachSpawnPointStandsOnOpenGround) {
  std::vector<SceneObject*> spawners = named("PlayerSpawner ");
  ASSERT_GE(spawners.size(), 10u);
  SceneObject& me = hero();
  for (SceneObject* s : spawners) {
    const Vec3 at = s->transform().position();
    place(at);
    steps(50);
    const Vec3 now = me.transform().position();
    EXPECT_TRUE(me.GetComponent<CharacterMotor>()->IsGrounded()) << s->name << " at " << Where(now);
    EXPECT_LT(Across(now, at), 0.2f) << s->name << ": pushed aside, so spawned in something";
    EXPECT_NEAR(now.y, at.y, 0.25f) << s->name << ": neither above the ground nor under it";
    for (Collider* c : Physics::OverlapSphere(at + Vec3{0, 1.2f, 0}, 0.6f, physics::kDefaultRaycastLayers, false))
      EXPECT_TRUE(c->transform().IsChildOf(me.transform())) << s->name << " overlaps " << c->object().name;
  }
}

TEST_F(Ashvale, EveryPickUpIsReachableOnFootFromTheFirstSpawnPoint) {
  const Vec3 start = world.Find("PlayerSpawner 1")->transform().position();
  std::vector<SceneObject*> pickups = named("Pickup ");
  ASSERT_GE(pickups.size(), 60u);
  for (SceneObject* p : pickups) {
    const Vec3 item = p->transform().position();
    std::vector<Vec3> corners;
    bool partial = true;
    ASSERT_TRUE(mesh().FindPath(start, item, corners, &partial)) << p->name << " at " << Where(item);
    EXPECT_FALSE(partial) << p->name << " at " << Where(item);
    EXPECT_LT(Across(corners.back(), item), 0.8f) << p->name << " at " << Where(item);
    EXPECT_NEAR(corners.back().y, item.y, 0.5f) << p->name << " at " << Where(item);
  }
}

TEST_F(Ashvale, HouseWallsAndClosedDoorsStopShotsAndWindowsLetThemThrough) {
  const std::string house = "Millbrook House N1";
  const Vec3 target = inside(house, {0, 1.5f, 0});
  const struct {
    const char* what;
    Vec3 from;
    const char* stoppedBy;  // what the shot hits first, none when it passes
  } cases[] = {{"through the front wall", inside(house, {1.0f, 1.5f, -14}), "Wall"},
               {"through the front window", inside(house, {-5.4f, 1.5f, -14}), nullptr},
               {"through the closed front door", inside(house, {-3.0f, 1.5f, -14}), "Door"},
               {"through the back wall", inside(house, {3.5f, 1.5f, 14}), "Wall"}};
  for (const auto& c : cases) {
    const Vec3 aim = target - c.from;
    const Vec3 end = c.from + Vec3{aim.x, 0, aim.z} * 0.6f;  // a few metres inside
    const Vec3 toward = (end - c.from).normalized();
    auto hit = Physics::Raycast(c.from, toward, Distance(c.from, end), physics::kDefaultRaycastLayers, false);
    const std::string what = hit ? hit->transform->root().object().name : "";
    EXPECT_EQ(hit.has_value(), c.stoppedBy != nullptr) << c.what << (hit ? " hit " + what : "");
    if (hit && c.stoppedBy) {
      EXPECT_TRUE(what.starts_with(house + " " + c.stoppedBy)) << c.what << " hit " << what;
    }
  }
}

TEST_F(Ashvale, TheStairsLeadToTheUpperFloor) {
  const std::string house = "Millbrook House N1";
  // The floor slab's centre is half its thickness above the ground.
  const Vec3 bottom = inside(house, {2.875f, 0.125f, -6.0f});
  const float floor = bottom.y - 0.05f + 3.0f;
  SceneObject* floorSlab = world.Find(house + " Floor 1");
  place(bottom, floorSlab->transform().eulerAngles().y);
  steps(5);
  std::string error;
  ASSERT_TRUE(world.service<InputService>().PlayScript("0 axis Vertical 1\n", "test", &error)) << error;
  float top = bottom.y;
  for (int i = 0; i < 300; ++i) {
    world.Tick(0.02f);
    top = std::max(top, hero().transform().position().y);
  }
  ASSERT_TRUE(world.service<InputService>().PlayScript("0 axis Vertical 0\n", "test", &error)) << error;
  steps(5);
  EXPECT_GT(top, floor - 0.1f) << "twelve treads up to the upper floor";
}

// The leaves are left out of the navigation mesh, so a closed door is walked through as an open
// one: the walk across each doorway is short, not round the house. Opened, each leaf turns fully
// and stands in free space, clear of walls, floors and furniture.
TEST_F(Ashvale, EveryDoorSwingsOpenClearAndTheMeshPassesItClosed) {
  std::vector<DoorFrame*> doors = world.FindObjectsOfType<DoorFrame>();
  ASSERT_GE(doors.size(), 30u);
  for (DoorFrame* d : doors) {
    const Transform& t = d->transform();
    const Vec3 across = t.rotation() * Vec3{0, 0, 2};
    std::vector<Vec3> corners;
    bool partial = true;
    ASSERT_TRUE(mesh().FindPath(t.position() - across, t.position() + across, corners, &partial)) << d->object().name;
    float length = 0;
    for (size_t k = 1; k < corners.size(); ++k) length += Distance(corners[k - 1], corners[k]);
    EXPECT_FALSE(partial) << d->object().name;
    EXPECT_LT(length, 6.0f) << d->object().name << " closed is walked round, not through";
  }
  for (DoorFrame* d : doors) d->IsOpen = true;
  steps(60);
  for (DoorFrame* d : doors) {
    EXPECT_FLOAT_EQ(d->LeafAngle(), d->OpenAngle) << d->object().name;
    const Transform& leaf = d->Leaf->transform();
    for (float along : {0.08f, 0.5f, 0.95f})
      for (float up : {0.2f, 1.05f, 2.0f})
        for (Collider* c : Physics::OverlapSphere(leaf.TransformPoint({along, up, 0}), 0.06f,
                                                  physics::kDefaultRaycastLayers, false))
          EXPECT_TRUE(c->transform().IsChildOf(d->transform())) << d->object().name << " opens into " << c->object().name;
  }
  for (DoorFrame* d : doors) d->IsOpen = false;
  steps(60);
}

// Every whole-metre point an item or crate spawner may draw lies over the ground of its own area
// (not a roof or a crate top), and an item put there is reachable on foot.
TEST_F(Ashvale, SpawnersPutThingsOnReachableGround) {
  std::vector<const Transform*> areas;
  for (ItemSpawner* s : world.FindObjectsOfType<ItemSpawner>()) areas.push_back(&s->transform());
  const size_t items = areas.size();
  for (ObjectsSpawner* s : world.FindObjectsOfType<ObjectsSpawner>()) areas.push_back(&s->transform());
  ASSERT_GE(items, 10u);
  ASSERT_GT(areas.size(), items);
  for (size_t k = 0; k < areas.size(); ++k) {
    const Vec3 centre = areas[k]->position(), scale = areas[k]->lossyScale();
    const int halfX = static_cast<int>(scale.x / 2), halfZ = static_cast<int>(scale.z / 2);
    for (int x = -halfX; x <= halfX; ++x)
      for (int z = -halfZ; z <= halfZ; ++z) {
        const std::string what = areas[k]->object().name + " " + std::to_string(x) + "," + std::to_string(z);
        const std::optional<Vec3> ground = Physics::FindGround(centre + Vec3{float(x), 0, float(z)});
        ASSERT_TRUE(ground.has_value()) << what;
        EXPECT_NEAR(ground->y, centre.y - 1, 0.3f) << what << " falls on something at " << Where(*ground);
        if (k >= items) continue;
        if (std::optional<Vec3> end = walkTo(*ground, what)) {
          EXPECT_LT(Across(*end, *ground), 0.8f) << what;
          EXPECT_NEAR(end->y, ground->y, 0.5f) << what;
        }
      }
  }
}

// A player walks up to every box, the trader and the cooking station close enough to open them,
// and the trader has stock to trade.
TEST_F(Ashvale, EveryBoxTheTraderAndTheStationAreInReach) {
  std::vector<ItemStocker*> stockers = world.FindObjectsOfType<ItemStocker>();
  size_t boxes = 0;
  for (ItemStocker* s : stockers) {
    const std::string& name = s->object().name;
    boxes += name.find("Storage box") != std::string::npos;
    const Vec3 at = s->transform().position();
    if (std::optional<Vec3> end = walkTo(at, name)) {
      EXPECT_LT(Across(*end, at), s->DistanceLimit) << name;
      EXPECT_NEAR(end->y, at.y, 0.5f) << name;
    }
    if (name == "Depot Trader") {
      EXPECT_FALSE(s->inventory->Items.empty()) << "the trader has stock";
    }
  }
  EXPECT_GE(boxes, 12u) << "one in every house";
  EXPECT_NE(world.Find("Depot Trader"), nullptr);
  EXPECT_NE(world.Find("Hollow Farm Cooking station"), nullptr);
}

}  // namespace
}  // namespace norvo::testing
