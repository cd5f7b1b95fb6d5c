// Nav-mesh building, paths and crowd agents.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/nav_crowd.h"

namespace norvo::nav {
namespace {

// A 40 x 40 floor with a wall-like box (8 wide, 2 deep) across the middle.
NavGeometry FloorWithObstacle() {
  // The floor is centred at y = -0.5 and 1 high, so its top lies at y = 0. The box stands on it
  // from y = 0 to 2, covering x from -4 to 4 and z from -1 to 1.
  NavGeometry g;
  g.AddBox({0, -0.5f, 0}, {40, 1, 40});
  g.AddBox({0, 1, 0}, {8, 2, 2});
  return g;
}

// Tests the footprint of the box grown by margin on each side. Height is ignored, so a point on
// top of the box counts as inside.
bool InsideObstacle(Vec3 p, float margin) { return std::fabs(p.x) < 4 + margin && std::fabs(p.z) < 1 + margin; }

TEST(NavMesh, PathGoesAroundTheObstacle) {
  std::string error;
  auto mesh = NavMesh::Build(FloorWithObstacle(), {}, &error);
  ASSERT_TRUE(mesh) << error;
  // 40 / 0.3 is 133.3 cells, and at 64 cells a tile that is a little over two tiles, rounded up to
  // three.
  EXPECT_EQ(mesh->tileCount(), 3 * 3) << "40 units at 64 cells of 0.3 make three tiles a side";
  std::vector<Vec3> corners;
  bool partial = true;
  ASSERT_TRUE(mesh->FindPath({0, 0, -8}, {0, 0, 8}, corners, &partial));
  EXPECT_FALSE(partial);
  // The list includes both ends of the path, so a walk round the box has at least start, one turn
  // and goal. This must be an ASSERT because corners[1] is read below.
  ASSERT_GE(corners.size(), 3u);
  EXPECT_NEAR(corners.front().z, -8, 0.1f);
  EXPECT_NEAR(corners.back().z, 8, 0.1f);
  for (Vec3 c : corners) EXPECT_FALSE(InsideObstacle(c, 0.4f)) << c.x << " " << c.z;
  EXPECT_GT(std::fabs(corners[1].x), 4) << "the first turn is round an end of the box";

  // The box top (2 high, 8 x 2) is walkable on its own but unreachable: a climb of 2 is too much.
  ASSERT_TRUE(mesh->FindPath({0, 0, -8}, {0, 2, 0}, corners, &partial));
  // An unreachable goal is still a successful FindPath; only the partial flag tells the caller
  // that the path stops short. Callers that need to arrive must check it.
  EXPECT_TRUE(partial);
}

TEST(NavMesh, SamplesNearestPointAndRejectsFarOnes) {
  auto mesh = NavMesh::Build(FloorWithObstacle(), {});
  ASSERT_TRUE(mesh);
  auto p = mesh->SamplePosition({10, 1, 10}, 2);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 0, 0.25f);
  // The floor ends at 20 in x and z, so this point is 113 units from its corner, far outside the
  // search range of 2.
  EXPECT_FALSE(mesh->SamplePosition({100, 0, 100}, 2));
  std::vector<Vec3> corners;
  EXPECT_FALSE(mesh->FindPath({100, 0, 100}, {0, 0, 8}, corners));
  // A failed search hands back an empty list, so no corners can be mistaken for a path.
  EXPECT_TRUE(corners.empty());
}

// The same error string is passed to each build, and the exact text is compared, so a failing
// build has to replace the previous reason. Changing a message means changing it here as well.
TEST(NavMesh, RefusesBadInputWithAReason) {
  std::string error;
  EXPECT_FALSE(NavMesh::Build(NavGeometry{}, {}, &error));
  EXPECT_EQ(error, "nav-mesh: no geometry");
  NavBuildSettings bad;
  bad.cellSize = 0;
  EXPECT_FALSE(NavMesh::Build(FloorWithObstacle(), bad, &error));
  EXPECT_EQ(error, "nav-mesh: cellSize 0 is outside 0.01 to 10");
  NavGeometry wall;  // a vertical quad: nothing to stand on
  wall.AddTriangle({0, 0, 0}, {0, 5, 0}, {5, 5, 0});
  EXPECT_FALSE(NavMesh::Build(wall, {}, &error));
  EXPECT_EQ(error, "nav-mesh: nothing walkable");
  NavGeometry malformed;
  malformed.AddMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});  // index out of range: dropped
  // The only triangle names vertex 7 of 2, and once it is dropped the geometry counts as empty,
  // the state the first build above refuses.
  EXPECT_TRUE(malformed.empty());
}

// Settings or geometry whose sizes in cells would overflow the build's ints (UBSan names each) are
// refused before anything is counted.
TEST(NavMesh, RefusesSizesThatWouldOverflow) {
  struct Case {
    const char* what;
    NavBuildSettings settings;
    Vec3 boxSize;
    const char* error;
  };
  // Starts from the default settings and applies one change, so each case differs from a valid
  // build in just what it names.
  auto with = [](auto change) {
    NavBuildSettings s;
    change(s);
    return s;
  };
  // The first three cases break the range of a single setting. The fourth is about a ratio: 50 /
  // 0.01 is 5000 cells, above 1023. The last two keep the default settings and reach the limits
  // through the size of the box alone.
  const Case cases[] = {
      {"tiny cells", with([](NavBuildSettings& s) { s.cellSize = 1e-6f; }), {40, 1, 40},
       "nav-mesh: cellSize 1e-06 is outside 0.01 to 10"},
      {"huge agent", with([](NavBuildSettings& s) { s.agentRadius = 1e30f; }), {40, 1, 40},
       "nav-mesh: agentRadius 1e+30 is outside 0 to 100"},
      {"huge tiles", with([](NavBuildSettings& s) { s.tileSize = 1000000000; }), {40, 1, 40},
       "nav-mesh: tileSize 1e+09 is outside 8 to 1024"},
      {"tall agent in thin cells", with([](NavBuildSettings& s) { s.agentHeight = 50, s.cellHeight = 0.01f; }),
       {40, 1, 40}, "nav-mesh: agentHeight / cellHeight is more than 1023 cells"},
      {"a box scaled 1e7", {}, {1e7f, 1, 1e7f}, "nav-mesh: level too large for its tile size"},
      {"a box 1e9 high", {}, {40, 1e9f, 40}, "nav-mesh: level too tall for its cell height"},
  };
  for (const Case& c : cases) {
    NavGeometry g;
    g.AddBox({0, 0, 0}, c.boxSize);
    std::string error;
    EXPECT_FALSE(NavMesh::Build(g, c.settings, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

// 61 samples at a spacing of 2 span 120 units, from -60 to 60. With tiles of 32 cells of 0.3, or
// 9.6 units, that is 13 tiles a side and 169 in all. The path from corner to corner is complete
// only if neighbouring tiles are linked.
TEST(NavMesh, TerrainAcrossManyTilesConnects) {
  NavGeometry g;
  std::vector<float> heights;
  const int n = 61;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) heights.push_back(0.5f * std::sin(i * 0.2f) + 0.3f * std::cos(j * 0.15f));
  g.AddHeightField({-60, 0, -60}, n, n, 2, 2, heights);
  NavBuildSettings s;
  s.tileSize = 32;
  auto mesh = NavMesh::Build(g, s);
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->tileCount(), 100);
  std::vector<Vec3> corners;
  bool partial = true;
  ASSERT_TRUE(mesh->FindPath({-55, 0, -55}, {55, 0, 55}, corners, &partial));
  EXPECT_FALSE(partial);
  EXPECT_NEAR(corners.back().x, 55, 0.2f);
}

// Gives each test its own mesh and an empty crowd on it. The mesh member is declared before the
// crowd, so the crowd is destroyed first and never outlives the mesh it was built from; keep that
// order.
class CrowdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = NavMesh::Build(FloorWithObstacle(), {});
    ASSERT_TRUE(mesh);
    crowd = std::make_unique<NavCrowd>(*mesh);
  }
  // Advances in fixed steps of 0.02 seconds, so Run(2) makes 100 updates. The cast drops a
  // remainder shorter than one step.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) crowd->Update(0.02f);
  }
  std::unique_ptr<NavMesh> mesh;
  std::unique_ptr<NavCrowd> crowd;
};

TEST_F(CrowdFixture, AgentWalksAroundTheBoxToTheGoal) {
  AgentId a = crowd->AddAgent({0, 0, -8}, {});
  ASSERT_NE(a, AgentId::None);
  ASSERT_TRUE(crowd->SetDestination(a, {0, 0, 8}));
  float lastRemaining = 1e9f;
  bool sawDesired = false;
  for (int i = 0; i < 600; ++i) {
    crowd->Update(0.02f);
    AgentState s = crowd->GetState(a);
    EXPECT_FALSE(InsideObstacle(s.position, 0.3f)) << s.position.x << " " << s.position.z;
    // Compares once a second, after updates 50, 100 and so on, since single steps are too short to
    // judge progress by. Within 0.5 of the goal the comparison ends.
    if (i % 50 == 49 && s.remainingDistance > 0.5f) {
      EXPECT_LT(s.remainingDistance, lastRemaining);
      lastRemaining = s.remainingDistance;
    }
    sawDesired |= s.desiredVelocity.magnitude() > 3.0f;
    EXPECT_LE(s.velocity.magnitude(), 3.5f + 0.01f);
  }
  AgentState s = crowd->GetState(a);
  EXPECT_LT(Distance(s.position, {0, 0, 8}), 0.5f);
  EXPECT_LT(s.remainingDistance, 0.5f);
  EXPECT_TRUE(s.isOnNavMesh);
  EXPECT_TRUE(sawDesired);
}

// The walk is 20 units along x = 10, clear of the box, so the distance left at the end comes from
// the stopping distance and not from an obstacle.
TEST_F(CrowdFixture, StoppingDistanceKeepsTheAgentShortOfItsGoal) {
  AgentSettings settings;
  settings.stoppingDistance = 3;
  AgentId a = crowd->AddAgent({10, 0, -10}, settings);
  ASSERT_TRUE(crowd->SetDestination(a, {10, 0, 10}));
  Run(12);
  AgentState s = crowd->GetState(a);
  EXPECT_NEAR(Distance(s.position, {10, 0, 10}), 3, 0.6f);
  EXPECT_LT(s.velocity.magnitude(), 0.05f);
  ASSERT_TRUE(crowd->SetDestination(a, {10, 0, 10})) << "the same goal again does not restart the walk";
  Run(1);
  EXPECT_NEAR(Distance(crowd->GetState(a).position, {10, 0, 10}), 3, 0.6f);
}

TEST_F(CrowdFixture, WarpOnAndOffTheMeshAndSettings) {
  // An agent placed off the mesh still gets a valid id. It cannot take a destination until a Warp
  // puts it on the mesh, and a Warp to another point off the mesh fails.
  AgentId off = crowd->AddAgent({100, 0, 100}, {});
  ASSERT_NE(off, AgentId::None);
  EXPECT_FALSE(crowd->GetState(off).isOnNavMesh);
  EXPECT_FALSE(crowd->SetDestination(off, {0, 0, 8}));
  EXPECT_FALSE(crowd->Warp(off, {200, 0, 0}));
  ASSERT_TRUE(crowd->Warp(off, {10, 0, 10}));
  AgentState s = crowd->GetState(off);
  EXPECT_TRUE(s.isOnNavMesh);
  EXPECT_NEAR(s.position.x, 10, 1e-3f);

  AgentSettings fast;
  fast.speed = 6;
  fast.acceleration = 50;
  crowd->SetSettings(off, fast);
  ASSERT_TRUE(crowd->SetDestination(off, {10, 0, -15}));
  Run(2);
  // The goal is 25 units away and 2 seconds at speed 6 cover at most 12, so the agent is still
  // walking. A speed above 5.5 is out of reach for the defaults, which the walk test above bounds
  // at 3.5.
  EXPECT_GT(crowd->GetState(off).velocity.magnitude(), 5.5f);
  // Warped mid-walk, it keeps its destination.
  ASSERT_TRUE(crowd->Warp(off, {-10, 0, 10}));
  // 8 seconds at speed 6 allow 48 units. The direct line from the new place is 32 and crosses the
  // box, so the route has to be planned again from there.
  Run(8);
  EXPECT_LT(Distance(crowd->GetState(off).position, {10, 0, -15}), 0.5f);
  crowd->RemoveAgent(off);
  EXPECT_EQ(crowd->agentCount(), 0);
  // An id that was removed may still be asked for its state, which then reads as off the mesh.
  EXPECT_FALSE(crowd->GetState(off).isOnNavMesh);
}

TEST_F(CrowdFixture, TheLessImportantAgentGivesWay) {
  // Two agents walking head-on along the same line; the one with priority 90 should swerve
  // further than the one with priority 10.
  AgentSettings important, minor;
  important.avoidancePriority = 10;
  minor.avoidancePriority = 90;
  AgentId a = crowd->AddAgent({12, 0, -12}, important);
  AgentId b = crowd->AddAgent({12, 0, 12}, minor);
  // Both walk along x = 12, well clear of the box, and each goal lies half a unit beyond the
  // other's start. They have to pass each other, and sideways movement comes from avoidance alone.
  crowd->SetDestination(a, {12, 0, 12.5f});
  crowd->SetDestination(b, {12, 0, -12.5f});
  float swerveA = 0, swerveB = 0, closest = 1e9f;
  for (int i = 0; i < 500; ++i) {
    crowd->Update(0.02f);
    Vec3 pa = crowd->GetState(a).position, pb = crowd->GetState(b).position;
    // Keeps the largest sideways offset from the line x = 12 over the whole 10 seconds, because
    // both agents return to it at the end.
    swerveA = std::max(swerveA, std::fabs(pa.x - 12));
    swerveB = std::max(swerveB, std::fabs(pb.x - 12));
    closest = std::min(closest, Distance(pa, pb));
  }
  EXPECT_GT(closest, 0.8f) << "they never walk through each other";
  EXPECT_GT(swerveB, swerveA);
}

}  // namespace
}  // namespace norvo::nav
