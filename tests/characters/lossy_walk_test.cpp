// A player running on its own machine behind a bad link (a fifth of the datagrams lost each way,
// 100–120 ms late, so also out of order), over real UDP to the host: the server's movement check
// takes every step, and nobody is put back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "../support/test_data.h"
#include "../support/udp_wire_filter.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"

namespace norvo::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST(LossyWalk, ARunnerBehindABadLinkIsNeverPutBack) {
  TestData data;
  data.write("templates/runner.json", R"({"object": {"name": "Runner", "components": [
    {"type": "NetworkIdentity"},
    {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
    {"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1},
    {"type": "CharacterSystem", "MovementPreset": [{"MoveSpeed": 3, "MoveSpeedMax": 5}]}]}})");
  data.scene("level", R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]}]})");
  Peers peers(data.dir(), 7, Peers::Wire::Udp);
  World& host = peers.add("host");
  World& client = peers.add("client");
  for (World* w : {&host, &client}) {
    w->scenes().LoadScene("level");
    Peers::peer(*w).RegisterSpawnable("templates/runner");
    auto* game = w->CreateObject("Managers")->AddComponent<GameManager>();
    w->local<Norvo>().gameManager = Ref<GameManager>(game);
  }
  CharacterPlayers players("templates/runner");
  Peers::peer(host).SetListener(&players);
  ASSERT_TRUE(Peers::peer(host).StartHost(Address(0)));
  const UdpWireFilter::Direction bad{.loss = 0.2, .delayMs = 100, .jitterMs = 20};
  UdpWireFilter wire(Peers::peer(host).port(), bad, bad, 7);
  TransportSettings to = Address(wire.port());
  to.connectTimeoutMs = 10000;
  ASSERT_TRUE(Peers::peer(client).StartClient(to));
  LogCapture hostLog(host.log()), clientLog(client.log());

  // Frames as long as the wall clock says, so the server's clock is the runner's.
  auto last = Clock::now();
  auto frame = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto now = Clock::now();
    peers.tick(1, std::chrono::duration<float>(now - last).count());
    last = now;
  };
  CharacterSystem* runner = nullptr;
  for (auto start = Clock::now(); !runner && Clock::now() - start < std::chrono::seconds(10);) {
    frame();
    if (NetworkConnection* conn = Peers::peer(client).clientConnection(); conn && conn->player(0)) {
      runner = conn->player(0)->object().GetComponent<CharacterSystem>();
      Norvo::Of(client).gameManager->PlayerNetID = runner->NetID;
    }
  }
  ASSERT_NE(runner, nullptr);
  const NetId id = runner->netId();
  CharacterSystem* onHost = CopyOn<CharacterSystem>(host, id);
  const Vec3 from = runner->transform().position();
  // Six seconds of running, with a turn every two.
  for (auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(6);) {
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    {
      World::Scope scope(client);
      runner->Sprint = true;
      runner->MoveTo(static_cast<int>(t / 2) % 2 == 0 ? Vec3{0, 0, 1} : Vec3{1, 0, 0});
    }
    frame();
  }
  // Standing still until the last position gets through the loss: a second at least, three at most
  // (a loaded machine's long frames send fewer updates).
  for (auto stop = Clock::now(); Clock::now() - stop < std::chrono::seconds(3);) {
    frame();
    if (Clock::now() - stop > std::chrono::seconds(1) &&
        Distance(onHost->ServerPosition(), runner->transform().position()) < 2)
      break;
  }
  EXPECT_GT(Distance(runner->transform().position(), from), 20) << "it ran";
  EXPECT_LT(Distance(onHost->ServerPosition(), runner->transform().position()), 2) << "the server took its steps";
  EXPECT_EQ(hostLog.count(LogLevel::Warning, "Put Runner back: it moved faster than it can"), 0);
  EXPECT_EQ(clientLog.count(LogLevel::Warning, "The server put Runner back"), 0);
}

}  // namespace
}  // namespace norvo::testing
