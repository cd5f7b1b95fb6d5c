// The network game of the default level between real worlds over UDP on loopback: a dedicated
// server of wastefield (as norvo-server serves it) and clients that start as `norvo --connect`
// does, through the boot scene, the menu and its connect button.
// - BM_ConnectToStanding: one client, from the creation of its world to its character standing
//   on the level (made, on the ground); the server already serves. Counter: frames it took.
// - BM_ServerFrameWith16Walkers/checks:1 and /checks:0: the server's frame while 16 clients'
//   players walk in circles and fire an assault rifle the server gave them (scripted input, as
//   --input plays it), with the server's checks of their claims (moves, shots, what they hold)
//   and, side by side, without them; only the server's frame is timed. Counters: the bytes per
//   second the server sends to all its clients (ENet's count, headers included) and what it
//   receives, how far a walker moved on average on its own client and on the server, the shots
//   the clients fired a second, and `bytes_per_client_vs_minimum`: what one client receives a
//   second (every message, every channel, as the layer counts them) over the payload minimum of
//   the character updates it hears, 16 B (position and yaw) for each update due at each
//   character's send rate (5 a second, 1 for an animal nobody is near);
//   `transform_bytes_per_client_vs_minimum` is the same for channel 1 alone, where the character
//   updates travel: what their envelope costs, without the shots, deaths and state updates beside them.
// - BM_ServerFrameWalkers/players:N/relevance:1: the server's frame while N clients' players walk
//   in circles on a lattice 10 m apart, each hearing the characters within 20 m at full rate (the
//   level's CharacterRelevance; the rest once a second): the same density from 4 players to 64, so
//   the frame should grow no faster than N. /players:64/relevance:0 is the same walk with every
//   character heard at full rate, side by side. Counters: `bytes_per_client_vs_minimum` (what the
//   clients receive, every message as their layer counts it, over 16 B (position and yaw) for each
//   character update that reached them, far ones included), the bytes and updates per client a
//   second, how many players a client hears in full (average and most) and how far a walker moved.
// Every world runs 60 frames a second of game time, as a headless program does.
// Run: bench_network_game --benchmark_format=json
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <memory>
#include <vector>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_manager.h"
#include "game_common.h"
#include "core/norvo.h"
#include "multiplayer/character_relevance.h"
#include "multiplayer/game_network.h"
#include "multiplayer/player_spawner.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/physics/character_controller.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_peer.h"
#include "platform/replication/network_relevance.h"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

using bench::kDt;

struct Server : bench::DedicatedServer {
  explicit Server(int maxConnections = 32) : DedicatedServer("wastefield") {
    network->maxConnections = maxConnections;
    serve();
  }
};

using bench::Client;

// Frames of the server and the clients until `done`, at most `frames`; false when it never was.
template <typename Done>
bool FramesUntil(Server& server, std::vector<std::unique_ptr<Client>>& clients, Done done, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    server.frame();
    for (auto& c : clients) c->frame();
  }
  return done();
}

void BM_ConnectToStanding(benchmark::State& state) {
  Server server;
  std::vector<std::unique_ptr<Client>> clients;
  FramesUntil(server, clients, [] { return false; }, 30);
  double frames = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    clients.push_back(std::make_unique<Client>(server.port()));
    int n = 0;
    const bool stood = FramesUntil(server, clients, [&] { return ++n, clients.back()->standing(); }, 3000);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    if (!stood) {
      state.SkipWithError("the client's character never stood on the level");
      break;
    }
    frames += n - 1;
    clients.clear();
    FramesUntil(server, clients, [] { return false; }, 30);  // the server lets the client go
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConnectToStanding)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Each player gets a rifle in hand and rounds for the whole run, the server's account and the
// owner's list alike, as a pick-up the server handed over would give them.
bool Arm(Server& server, std::vector<std::unique_ptr<Client>>& clients) {
  for (auto& c : clients) {
    World::Scope scope(c->world);
    CharacterSystem* mine = LocalPlayerCharacter(c->world);
    ItemManager* items = Norvo::Of(c->world).itemManager.get();
    ItemData* rifle = items ? items->GetItemDataByName("Assault rifle") : nullptr;
    ItemData* rounds = items ? items->GetItemDataByName("Rifle rounds") : nullptr;
    if (!mine || !rifle || !rounds) return false;
    for (CharacterSystem* there : server.world.FindObjectsOfType<CharacterSystem>())
      if (there->NetID == mine->NetID && there->inventory) {
        GrantItem(there->inventory->account(), *rifle, 1, -1);
        GrantItem(there->inventory->account(), *rounds, 100000, -1);
      }
    CharacterInventory* list = mine->inventory.get();
    list->AddItemByItemDataNoLimit(rounds, 100000, -1, -1);
    list->ToggleUseEquipped(list->AddItemByItemData(rifle, 1, -1, -1));
  }
  return true;
}

// Rounds the clients' players have left, loaded and in reserve: what they fired is the fall.
double RoundsLeft(std::vector<std::unique_ptr<Client>>& clients) {
  double n = 0;
  for (auto& c : clients) {
    CharacterSystem* mine = LocalPlayerCharacter(c->world);
    CharacterInventory* list = mine ? mine->inventory.get() : nullptr;
    if (!list) continue;
    if (auto* gun = dynamic_cast<FPSWeaponEquipment*>(list->FPSEquipment.get())) {
      n += gun->Ammo;
      if (gun->ItemUsed) n += list->GetItemNum(gun->ItemUsed.get());
    }
  }
  return n;
}

void BM_ServerFrameWith16Walkers(benchmark::State& state) {
  Server server;
  server.world.local<ClaimChecks>().enabled = state.range(0) != 0;
  std::vector<std::unique_ptr<Client>> clients;
  auto allStanding = [&] {
    for (auto& c : clients)
      if (!c->standing()) return false;
    return true;
  };
  // A few at a time: the server lets one address have only a few connections waiting to join.
  for (int i = 0; i < 16; ++i) {
    clients.push_back(std::make_unique<Client>(server.port()));
    if (clients.size() % 4 == 0 && !FramesUntil(server, clients, allStanding, 6000)) {
      state.SkipWithError("not every client's character stood on the level");
      return;
    }
  }
  // The record each client loads through the server sets what it holds; arming comes after.
  auto allLoaded = [&] {
    for (auto& c : clients)
      if (CharacterSystem* mine = LocalPlayerCharacter(c->world); !mine || !mine->saveApplied()) return false;
    return true;
  };
  FramesUntil(server, clients, allLoaded, 600);
  FramesUntil(server, clients, [] { return false; }, 30);
  if (!Arm(server, clients)) {
    state.SkipWithError("the level's catalogue has no assault rifle and rounds");
    return;
  }
  FramesUntil(server, clients, [] { return false; }, 30);
  for (auto& c : clients)
    // Walking in circles, the rifle raised to the limit of the look (the sky or the ground, never a
    // player), the trigger held.
    c->world.service<InputService>().PlayScript(
        "0 axis Vertical 1\n0 axis Mouse X 0.15\n0 axis Mouse Y 1\n0.5 axis Mouse Y 0\n0.5 key Mouse0 1\n", "walk");
  FramesUntil(server, clients, [] { return false; }, 60);
  std::vector<CharacterSystem*> walkers;  // the players' characters: the level's animals stand
  for (CharacterSystem* c : server.world.FindObjectsOfType<CharacterSystem>())
    if (c->NetID != -1) walkers.push_back(c);
  std::vector<Vec3> from;
  for (CharacterSystem* c : walkers) from.push_back(c->transform().position());
  std::vector<Vec3> ownFrom;
  for (auto& c : clients) ownFrom.push_back(LocalPlayerCharacter(c->world)->transform().position());
  const uint64_t sent = server.bytes(true), received = server.bytes(false);
  const uint64_t movesSent = server.network->peer().counters().channels[kUnreliableChannel].userBytesOut;
  const double rounds = RoundsLeft(clients);
  int frames = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    server.frame();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    for (auto& c : clients) c->frame();
    ++frames;
  }
  const double seconds = frames * static_cast<double>(kDt);
  state.counters["upstream_bytes_per_s"] = static_cast<double>(server.bytes(true) - sent) / seconds;
  state.counters["downstream_bytes_per_s"] = static_cast<double>(server.bytes(false) - received) / seconds;
  double walked = 0;
  for (size_t i = 0; i < walkers.size(); ++i) walked += (walkers[i]->transform().position() - from[i]).magnitude();
  double ownWalked = 0;
  for (size_t i = 0; i < clients.size(); ++i)
    ownWalked += (LocalPlayerCharacter(clients[i]->world)->transform().position() - ownFrom[i]).magnitude();
  state.counters["own_walked_m_avg"] = ownWalked / static_cast<double>(clients.size());
  state.counters["characters"] = static_cast<double>(walkers.size());
  double updatesPerSecond = 0;  // of every character, the level's animals included
  for (CharacterSystem* c : server.world.FindObjectsOfType<CharacterSystem>())
    updatesPerSecond += c->currentSendingRate;
  const double perClient =
      static_cast<double>(server.bytes(true) - sent) / seconds / static_cast<double>(clients.size());
  state.counters["bytes_per_client_vs_minimum"] = perClient / (16 * updatesPerSecond);
  const double movesPerClient =
      static_cast<double>(server.network->peer().counters().channels[kUnreliableChannel].userBytesOut - movesSent) /
      seconds / static_cast<double>(clients.size());
  state.counters["transform_bytes_per_client_vs_minimum"] = movesPerClient / (16 * updatesPerSecond);
  state.counters["walked_m_avg"] = walkers.empty() ? 0 : walked / static_cast<double>(walkers.size());
  state.counters["shots_fired_per_s"] = (rounds - RoundsLeft(clients)) / seconds;
}
BENCHMARK(BM_ServerFrameWith16Walkers)
    ->ArgName("checks")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// The walkers of BM_ServerFrameWalkers stand on a lattice this far apart round the level's middle
// and hear the characters within kHearingMetres at full rate: about 13 of them (pi 20² / 10²)
// whatever their number, the same density from 4 players to 64.
constexpr float kLatticeMetres = 10;
constexpr float kHearingMetres = 20;

// The server makes each new character at the next point of the lattice: the level's one spawn
// point left moves there once the character before it has come.
class Lattice {
 public:
  Lattice(Server& server, int points) : server_(server) {
    World::Scope scope(server.world);
    std::vector<PlayerSpawner*> spawners = server.world.FindObjectsOfType<PlayerSpawner>();
    spawner_ = spawners.front();
    for (PlayerSpawner* other : spawners)
      if (other != spawner_) other->object().SetActive(false);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(points))));
    const float half = (static_cast<float>(side) - 1) * kLatticeMetres / 2;
    for (int i = 0; i < points; ++i) {
      const float x = static_cast<float>(i % side) * kLatticeMetres - half;
      const float z = static_cast<float>(i / side) * kLatticeMetres - half;
      points_.push_back(spawner_->DetectGround({x, 60, z}));
    }
    spawner_->transform().setPosition(points_.front());
  }
  // Moves the spawn point on when a character has come; the number of players' characters.
  size_t follow() {
    size_t players = 0;
    for (CharacterSystem* c : server_.world.FindObjectsOfType<CharacterSystem>()) players += c->NetID != -1;
    if (players < points_.size()) spawner_->transform().setPosition(points_[players]);
    return players;
  }

 private:
  Server& server_;
  PlayerSpawner* spawner_ = nullptr;
  std::vector<Vec3> points_;
};

// What one client takes in: the bytes of every message its layer received, and the character
// updates among them (each arrival moves a copy's time of the newest update).
class Intake {
 public:
  explicit Intake(Client& client) : client_(client) {}
  void look() {
    for (CharacterSystem* c : client_.world.FindObjectsOfType<CharacterSystem>()) {
      auto [seen, fresh] = last_.try_emplace(c->netId(), c->timeLastTrip);
      if (!fresh && seen->second != c->timeLastTrip) ++updates_;
      seen->second = c->timeLastTrip;
    }
  }
  uint64_t bytes() const {
    const NetworkConnection* conn = client_.world.service<NetworkPeer>().clientConnection();
    return conn ? conn->bytesReceived : 0;
  }
  uint64_t updates() const { return updates_; }

 private:
  Client& client_;
  std::unordered_map<NetId, float> last_;
  uint64_t updates_ = 0;
};

void BM_ServerFrameWalkers(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  Server server(players);
  {
    World::Scope scope(server.world);
    auto* hearing = server.world.CreateObject("Hearing")->AddComponent<CharacterRelevance>();
    hearing->Radius = state.range(1) ? kHearingMetres : 0;
  }
  Lattice lattice(server, players);
  std::vector<std::unique_ptr<Client>> clients;
  // One at a time, each on its own lattice point.
  for (int i = 0; i < players; ++i) {
    clients.push_back(std::make_unique<Client>(server.port()));
    if (!FramesUntil(server, clients, [&] { return lattice.follow() == clients.size() && clients.back()->standing(); },
                     3000)) {
      state.SkipWithError("a client's character never stood on the level");
      return;
    }
  }
  FramesUntil(server, clients, [] { return false; }, 60);
  for (auto& c : clients)
    c->world.service<InputService>().PlayScript("0 axis Vertical 1\n0 axis Mouse X 0.15\n", "walk");
  FramesUntil(server, clients, [] { return false; }, 60);
  std::vector<CharacterSystem*> walkers;
  for (CharacterSystem* c : server.world.FindObjectsOfType<CharacterSystem>())
    if (c->NetID != -1) walkers.push_back(c);
  std::vector<Vec3> from;
  for (CharacterSystem* c : walkers) from.push_back(c->transform().position());
  const uint64_t sent = server.bytes(true), received = server.bytes(false);
  std::vector<NetworkConnection*> remote;
  for (NetworkConnection* c : server.network->peer().connections())
    if (!c->isLocal()) remote.push_back(c);
  std::vector<Intake> intakes;
  for (auto& c : clients) intakes.emplace_back(*c);
  for (Intake& in : intakes) in.look();
  uint64_t bytesBefore = 0;
  for (const Intake& in : intakes) bytesBefore += in.bytes();
  int frames = 0;
  double heardSum = 0, heardMax = 0;
  int samples = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    server.frame();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    for (auto& c : clients) c->frame();
    for (Intake& in : intakes) in.look();
    if (++frames % 10 == 0) {
      ++samples;
      const NetworkRelevance* relevance = server.world.findService<NetworkRelevance>();
      for (NetworkConnection* conn : remote) {
        double heard = 0;
        for (CharacterSystem* c : walkers) heard += !relevance || relevance->HearsAtFullRate(*conn, c->netId());
        heardSum += heard;
        heardMax = std::max(heardMax, heard);
      }
    }
  }
  const double seconds = frames * static_cast<double>(kDt);
  uint64_t taken = 0, updates = 0;
  for (const Intake& in : intakes) {
    taken += in.bytes();
    updates += in.updates();
  }
  taken -= bytesBefore;
  const double perClient = static_cast<double>(taken) / seconds / static_cast<double>(players);
  state.counters["bytes_per_client_vs_minimum"] = static_cast<double>(taken) / (16 * static_cast<double>(updates));
  state.counters["bytes_per_client_per_s"] = perClient;
  state.counters["updates_per_client_per_s"] = static_cast<double>(updates) / seconds / static_cast<double>(players);
  state.counters["upstream_bytes_per_s"] = static_cast<double>(server.bytes(true) - sent) / seconds;
  state.counters["downstream_bytes_per_s"] = static_cast<double>(server.bytes(false) - received) / seconds;
  state.counters["players_heard_in_full_avg"] = heardSum / (samples * static_cast<double>(players));
  state.counters["players_heard_in_full_max"] = heardMax;
  double walked = 0;
  for (size_t i = 0; i < walkers.size(); ++i) walked += (walkers[i]->transform().position() - from[i]).magnitude();
  state.counters["walked_m_avg"] = walkers.empty() ? 0 : walked / static_cast<double>(walkers.size());
}
BENCHMARK(BM_ServerFrameWalkers)
    ->ArgNames({"players", "relevance"})
    ->Args({4, 1})
    ->Args({16, 1})
    ->Args({32, 1})
    ->Args({64, 1})
    ->Args({64, 0})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
