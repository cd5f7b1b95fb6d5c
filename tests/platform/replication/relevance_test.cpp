// Who hears an object's frequent updates: the grid that finds what lies near a connection, and a
// host whose clients stand apart hearing near movers at full rate and far ones once a second,
// while state, reliable calls and spawns still reach everyone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "../../support/test_data.h"
#include "net_harness.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_relevance.h"
#include "platform/replication/network_transform.h"

namespace norvo::testing {

// A mover's state and a reliable call, to show that neither is limited by distance.
class Beacon : public NetworkBehaviour {
 public:
  int Level = 0;
  int pings = 0;
  void RpcPing() { ++pings; }
};
NORVO_NETWORK_COMPONENT(Beacon, NetworkBehaviour) {
  type.syncVars<&Self::Level>();
  type.rpcs<&Self::RpcPing>();
}

namespace {

TEST(RelevanceGrid, FindsExactlyThePointsWithinTheRadiusWhereverTheyLie) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-120, 120);
  std::vector<std::pair<NetId, Vec3>> points;
  for (NetId id = 1; id <= 400; ++id) points.push_back({id, {spread(random), spread(random), spread(random)}});
  // Points on cell edges and corners, where a wrong cell index would lose them.
  for (float x : {-20.0f, 0.0f, 20.0f})
    for (float z : {-20.0f, -0.0f, 40.0f}) points.push_back({static_cast<NetId>(points.size() + 1), {x, 0, z}});
  for (float radius : {5.0f, 20.0f, 55.5f}) {
    RelevanceGrid grid;
    grid.Build(radius, points);
    for (int q = 0; q < 200; ++q) {
      const Vec3 centre = q < 9 ? points[400 + static_cast<size_t>(q)].second
                                : Vec3{spread(random), spread(random), spread(random)};
      std::vector<NetId> found;
      grid.Near(centre, radius, found);
      std::set<NetId> expected;
      for (const auto& [id, p] : points) {
        const float dx = p.x - centre.x, dz = p.z - centre.z;  // the height does not count
        if (dx * dx + dz * dz <= radius * radius) expected.insert(id);
      }
      EXPECT_EQ(std::set<NetId>(found.begin(), found.end()), expected) << "radius " << radius << " query " << q;
      EXPECT_EQ(found.size(), expected.size());  // each once
    }
  }
}

TEST(RelevanceGrid, PositionsFarOutsideTheMapStayFindable) {
  RelevanceGrid grid;
  grid.Build(1, {{1, {3e38f, 0, -3e38f}}, {2, {0, 0, 0}}});
  std::vector<NetId> found;
  grid.Near({3e38f, 0, -3e38f}, 1, found);
  EXPECT_EQ(found, std::vector<NetId>{1});
}

// Each connection that asks gets a player object at the next place the test gave.
class PlacedPlayers : public NetworkEvents {
 public:
  std::vector<Vec3> places;
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    const Vec3 at = places.empty() ? Vec3{} : places.front();
    if (!places.empty()) places.erase(places.begin());
    SceneObject* player = w.Instantiate(*w.templates().Load("templates/player"), at, Quat::identity());
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }
};

// Movers are heard by distance from a connection's player object as the server holds it.
class MoversNearPlayers : public RelevanceRules {
 public:
  float radius = 10;
  std::vector<NetId> always;
  float HearingRadius() const override { return radius; }
  bool Limited(const NetworkIdentity& identity) const override {
    return identity.object().GetComponent<NetworkTransform>() != nullptr;
  }
  std::optional<Vec3> Viewpoint(const NetworkConnection& conn) const override {
    const NetworkIdentity* player = conn.player(0);
    return player ? std::optional<Vec3>(player->transform().position()) : std::nullopt;
  }
  void AlwaysHeard(const NetworkConnection&, std::vector<NetId>& out) const override {
    out.insert(out.end(), always.begin(), always.end());
  }
};

struct Relevance : ::testing::Test {
  Relevance() {
    data.write("templates/player.json", R"({"object": {"name": "Player", "components": [{"type": "NetworkIdentity"}]}})");
    data.write("templates/mover.json", R"({"object": {"name": "Mover", "components": [
        {"type": "NetworkIdentity"}, {"type": "Beacon"}, {"type": "NetworkTransform", "sendInterval": 0.05}]}})");
    data.scene("field", R"({"objects": [{"name": "Ground"}]})");
    host = &peers.add("host");
    for (World* w : {host, &peers.add("c1"), &peers.add("c2"), &peers.add("c3")}) {
      w->scenes().LoadScene("field");
      Peers::peer(*w).RegisterSpawnable("templates/player");
      Peers::peer(*w).RegisterSpawnable("templates/mover");
      if (w != host) clients.push_back(w);
    }
    Peers::peer(*host).SetListener(&players);
    host->service<NetworkRelevance>().SetRules(&rules);
    EXPECT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
  }
  // Client `i` joins with its player at `at`.
  void join(size_t i, Vec3 at) {
    World& w = *clients[i];
    players.places.push_back(at);
    ASSERT_TRUE(peers.JoinAsPlayer(*host, w, Address()));
  }
  NetworkIdentity& mover(Vec3 at) {
    World::Scope scope(*host);
    SceneObject* o = host->Instantiate(*host->templates().Load("templates/mover"), at, Quat::identity());
    EXPECT_TRUE(Peers::peer(*host).Spawn(o));
    return *o->GetComponent<NetworkIdentity>();
  }
  // Updates of each mover that reach client `i` during `frames` frames in which every mover
  // steps along z (so that each pose it sends is a new one).
  std::map<NetId, int> heard(size_t i, int frames, const std::vector<NetworkIdentity*>& movers) {
    std::map<NetId, int> n;
    std::map<NetId, Vec3> last;
    for (int f = 0; f < frames; ++f) {
      for (NetworkIdentity* m : movers) m->transform().setPosition(m->transform().position() + Vec3{0, 0, 0.01f});
      peers.tick();
      for (NetworkIdentity* m : movers)
        if (auto* copy = CopyOn<NetworkTransform>(*clients[i], m->netId())) {
          if (last.count(m->netId()) && !(copy->targetPosition() == last[m->netId()])) ++n[m->netId()];
          last[m->netId()] = copy->targetPosition();
        }
    }
    return n;
  }

  TestData data;
  Peers peers{data.dir()};
  World* host;
  std::vector<World*> clients;
  PlacedPlayers players;
  MoversNearPlayers rules;
};

// Two seconds of updates every 0.06 s: about 33 at full rate, 2 once a second.
constexpr int kFrames = 100;
constexpr int kFullAtLeast = 25;
constexpr int kFarAtMost = 3;

TEST_F(Relevance, NearMoversAreHeardAtFullRateAndFarOnesOnceASecondUntilTheyComeNear) {
  join(0, {0, 0, 0});
  join(1, {100, 0, 0});
  NetworkIdentity& a = mover({3, 0, 0});
  NetworkIdentity& b = mover({103, 0, 0});
  peers.tick(10);
  auto one = heard(0, kFrames, {&a, &b});
  EXPECT_GE(one[a.netId()], kFullAtLeast);
  EXPECT_GE(one[b.netId()], 1);
  EXPECT_LE(one[b.netId()], kFarAtMost);
  auto two = heard(1, kFrames, {&a, &b});
  EXPECT_LE(two[a.netId()], kFarAtMost);
  EXPECT_GE(two[b.netId()], kFullAtLeast);

  // b walks over to the first client: heard there in full, and its copy is where it stands.
  b.transform().setPosition({5, 0, 0});
  peers.tick(10);
  one = heard(0, kFrames, {&b});
  EXPECT_GE(one[b.netId()], kFullAtLeast);
  peers.tick(5);
  EXPECT_LT((CopyOn<NetworkTransform>(*clients[0], b.netId())->targetPosition() - b.transform().position()).magnitude(),
            0.1f);
  EXPECT_LE(heard(1, kFrames, {&b})[b.netId()], kFarAtMost);
}

TEST_F(Relevance, StateReliableCallsAndSpawnsReachFarClientsAsBefore) {
  join(0, {0, 0, 0});
  NetworkIdentity& far = mover({500, 0, 0});
  peers.tick(10);
  {
    World::Scope scope(*host);
    auto* beacon = far.object().GetComponent<Beacon>();
    beacon->SetSyncVar<&Beacon::Level>(4);
    beacon->Rpc<&Beacon::RpcPing>();
  }
  peers.tick(10);
  auto* copy = CopyOn<Beacon>(*clients[0], far.netId());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Level, 4);
  EXPECT_EQ(copy->pings, 1);
  // A late joiner gets every object, near or far, with its state, and hears in full only the near.
  NetworkIdentity& near = mover({-60, 0, 0});
  join(2, {-55, 0, 0});
  peers.tick(10);
  ASSERT_TRUE(CopyOn<Beacon>(*clients[2], far.netId()));
  EXPECT_EQ(CopyOn<Beacon>(*clients[2], far.netId())->Level, 4);
  auto late = heard(2, kFrames, {&near, &far});
  EXPECT_GE(late[near.netId()], kFullAtLeast);
  EXPECT_LE(late[far.netId()], kFarAtMost);
}

TEST_F(Relevance, NoRadiusMeansEveryoneHearsEverythingAndAlwaysHeardObjectsIgnoreDistance) {
  join(0, {0, 0, 0});
  NetworkIdentity& far = mover({500, 0, 0});
  NetworkIdentity& other = mover({-500, 0, 0});
  rules.always = {far.netId()};
  peers.tick(10);
  auto n = heard(0, kFrames, {&far, &other});
  EXPECT_GE(n[far.netId()], kFullAtLeast);
  EXPECT_LE(n[other.netId()], kFarAtMost);
  rules.radius = 0;
  peers.tick(10);
  EXPECT_GE(heard(0, kFrames, {&other})[other.netId()], kFullAtLeast);
  host->service<NetworkRelevance>().SetRules(nullptr);
  EXPECT_GE(heard(0, kFrames, {&other})[other.netId()], kFullAtLeast);
}

}  // namespace
}  // namespace norvo::testing
