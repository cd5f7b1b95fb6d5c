// What a driven car costs the server each frame, beside a walking character. A host and one
// client in process; each frame the host gives every driver its input (or walks every
// character), and only the host's frame is timed: wheel physics, seats and the pose and seat
// sync of every car (or the motor and transform relay of every character).
// - BM_HostFrameEmpty: the same host with the floor alone, the share of the frame no car adds.
// - BM_HostFrameWalkingCharacters/N: N characters walking in circles.
// - BM_HostFrameDrivenCars/N: N of the shipped cars, each with a driver at full throttle,
//   weaving. Counters: seconds_per_car, the frame's time over N (the empty frame included), and
//   metres_per_car, how far each went meanwhile.
// The server's cost per car is (BM_HostFrameDrivenCars/N - BM_HostFrameEmpty) / N.
// Run: bench_vehicles --benchmark_format=json
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <vector>

#include "characters/character_system.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/net/in_process_transport.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "vehicles/car.h"
#include "vehicles/character_driver.h"

namespace {

using namespace norvo;

constexpr const char* kCar = "templates/vehicles/car";
constexpr const char* kPerson = "templates/bench/person";
constexpr int kFrames = 500;

namespace fs = std::filesystem;

// A data folder of its own: the shipped car and its sounds, and a level of flat ground.
class RoadData {
 public:
  RoadData() {
    dir_ = fs::temp_directory_path() / ("norvo-bench-road-" + std::to_string(std::random_device{}()));
    for (const char* file : {"templates/vehicles/car.json", "audio/engine.wav", "audio/hit.wav"}) {
      fs::create_directories((dir_ / file).parent_path());
      fs::copy_file(fs::path(NORVO_DATA_DIR) / file, dir_ / file);
    }
    fs::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "scenes" / "road.json") << R"({"settings": {"physics": {"gravity": [0, -9.81, 0]}},
      "objects": [{"name": "Ground", "position": [0, -0.5, 300],
                   "components": [{"type": "BoxCollider", "size": [400, 1, 800]}]}]})";
  }
  ~RoadData() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

class Road {
 public:
  Road() {
    for (int i = 0; i < 2; ++i) {
      worlds_.push_back(
          std::make_unique<World>(WorldOptions{}.withName(i == 0 ? "host" : "client").withData(data_.dir())));
      World& w = *worlds_.back();
      w.log().setLevel(LogLevel::Warning);
      w.scenes().LoadScene("road");
      World::Scope scope(w);
      NetworkPeer& p = w.service<NetworkPeer>();
      p.SetTransportFactory([this] { return hub_.CreateTransport(); });
      auto person = w.newObject("Person");
      person->AddComponent<NetworkIdentity>();
      person->AddComponent<CharacterController>();
      person->AddComponent<CharacterMotor>()->maxForwardSpeed = 1;
      auto* character = person->AddComponent<CharacterSystem>();
      character->isServerControl = true;
      character->isSeeAround = true;
      person->AddComponent<CharacterDriver>();
      p.RegisterSpawnable(*w.templates().Register(kPerson, {person}));
      p.RegisterSpawnable(kCar);
    }
    TransportSettings s;
    s.address = "127.0.0.1";
    s.port = 7777;
    s.maxConnections = 2;
    host().service<NetworkPeer>().StartHost(s);
    worlds_[1]->service<NetworkPeer>().StartClient(s);
    for (int i = 0; i < 30; ++i) frame();
  }
  World& host() { return *worlds_.front(); }
  SceneObject* spawn(const char* templ, Vec3 at) {
    World::Scope scope(host());
    SceneObject* o = host().Instantiate(*host().templates().Load(templ), at, Quat::identity());
    host().service<NetworkPeer>().Spawn(o);
    return o;
  }
  // Cars in a row along x, each with its driver seated.
  void addCars(int n) {
    for (int i = 0; i < n; ++i) {
      SceneObject* car = spawn(kCar, {static_cast<float>(8 * i), 0.6f, 0});
      cars_.push_back(car);
      SceneObject* person = spawn(kPerson, {static_cast<float>(8 * i) + 3, 0.05f, 0});
      auto* driver = person->GetComponent<CharacterDriver>();
      car->GetComponent<Car>()->GetInTheVehicle(driver, 0);
      drivers_.push_back(driver);
    }
    for (int i = 0; i < 60; ++i) frame();
  }
  void addWalkers(int n) {
    for (int i = 0; i < n; ++i)
      walkers_.push_back(spawn(kPerson, {static_cast<float>(2 * i), 0.05f, 0})->GetComponent<CharacterSystem>());
    for (int i = 0; i < 60; ++i) frame();
  }
  // The host's own frame after giving this frame's input; the client's is not timed.
  void hostFrame() {
    now_ += 0.02;
    hub_.SetTime(now_);
    {
      World::Scope scope(host());
      const float t = static_cast<float>(now_);
      for (CharacterDriver* d : drivers_) d->Drive({0.3f * std::sin(t), 1}, false);
      for (CharacterSystem* c : walkers_) c->MoveTo({std::sin(t * 0.3f), 0, std::cos(t * 0.3f)});
    }
    host().Tick(0.02f);
  }
  void clientFrame() { worlds_[1]->Tick(0.02f); }
  // How far the cars went on average since they were placed: proof that they were driven.
  double metresPerCar() const {
    double sum = 0;
    for (size_t i = 0; i < cars_.size(); ++i)
      sum += Distance(cars_[i]->transform().position(), Vec3{static_cast<float>(8 * i), 0, 0});
    return cars_.empty() ? 0 : sum / static_cast<double>(cars_.size());
  }
  void frame() {
    hostFrame();
    clientFrame();
  }

 private:
  RoadData data_;
  InProcessHub hub_{1};
  double now_ = 0;
  std::vector<std::unique_ptr<World>> worlds_;
  std::vector<CharacterDriver*> drivers_;
  std::vector<SceneObject*> cars_;
  std::vector<CharacterSystem*> walkers_;
};

void TimeHostFrames(benchmark::State& state, Road& road) {
  for (auto _ : state) {
    road.hostFrame();
    state.PauseTiming();
    road.clientFrame();
    state.ResumeTiming();
  }
}

void BM_HostFrameEmpty(benchmark::State& state) {
  Road road;
  TimeHostFrames(state, road);
}
BENCHMARK(BM_HostFrameEmpty)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_HostFrameWalkingCharacters(benchmark::State& state) {
  Road road;
  road.addWalkers(static_cast<int>(state.range(0)));
  TimeHostFrames(state, road);
  state.counters["seconds_per_character"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostFrameWalkingCharacters)->Arg(20)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_HostFrameDrivenCars(benchmark::State& state) {
  Road road;
  road.addCars(static_cast<int>(state.range(0)));
  TimeHostFrames(state, road);
  state.counters["metres_per_car"] = road.metresPerCar();
  state.counters["seconds_per_car"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostFrameDrivenCars)->Arg(1)->Arg(20)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
