// The beacon of docs/engine.md played by a host and a client in one process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../platform/replication/net_harness.h"
#include "../support/test_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {


namespace testing {
namespace {

// The example's classes are in the generated source; the test reaches them through the registry.
std::string ExampleTemplate() {
  // A path that cannot be opened gives an empty string here, not an error.
  std::ifstream in(NORVO_EXAMPLE_TEMPLATE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name must be one the registry knows, because the lookup result is dereferenced at once. The
// object may still lack the component, and callers dereference what comes back.
Component* ComponentNamed(SceneObject& o, const char* type) {
  return o.GetComponent(*TypeRegistry::Instance().find(type));
}

// The value is read by writing the field out as data text and parsing that text, so it works only
// for fields whose text starts with a whole number.
int IntField(Component& c, const char* field) {
  DataWriter w;
  c.type().findField(field)->write(c, w);
  return std::stoi(w.text());
}

TEST(EngineGuideExample, TheOwnerLightsTheBeaconAndEveryMachineHearsItBlink) {
  TestData data;
  data.write("templates/beacon.json", ExampleTemplate());
  data.scene("field", R"({"objects": []})");
  Peers peers(data.dir());
  World& host = peers.add("host");
  World& client = peers.add("client");
  // Both worlds have the scene loaded and the template registered before either peer starts.
  for (World* w : {&host, &client}) {
    w->scenes().LoadScene("field");
    Peers::peer(*w).RegisterSpawnable("templates/beacon");
  }
  ASSERT_TRUE(Peers::peer(host).StartHost(Address()));
  ASSERT_TRUE(Peers::peer(client).StartClient(Address()));
  ASSERT_TRUE(peers.tickUntil([&] {
    // The host's own connection is passed over even when it is ready. Only a ready remote one ends
    // the wait.
    for (NetworkConnection* c : Peers::peer(host).connections())
      if (!c->isReady || c->isLocal()) continue;
      else return true;
    return false;
  }));

  // Only one client joins, so the last connection is taken as the one the wait above found.
  NetworkConnection* clientConn = Peers::peer(host).connections().back();
  SceneObject* beacon;
  {
    World::Scope scope(host);
    beacon = host.Instantiate(*host.templates().Load("templates/beacon"));
    ASSERT_TRUE(Peers::peer(host).Spawn(beacon, clientConn));
  }
  // The id exists only after the spawn, and it is the one handle both machines share for the
  // beacon.
  const NetId id = beacon->GetComponent<NetworkIdentity>()->netId();
  ASSERT_TRUE(peers.tickUntil([&] { return Peers::peer(client).Find(id) != nullptr; }));
  SceneObject& copy = Peers::peer(client).Find(id)->object();
  // The lamp has to start dark, or the wait after the switch would end without proving anything.
  EXPECT_FALSE(copy.transform().Find("Lamp")->object().activeSelf());

  {
    World::Scope scope(client);
    ComponentNamed(copy, "Beacon")->SendMessage("Switch", {true});
  }
  ASSERT_TRUE(peers.tickUntil([&] { return copy.transform().Find("Lamp")->object().activeSelf(); }));
  EXPECT_TRUE(beacon->transform().Find("Lamp")->object().activeSelf()) << "lit on the host as well";

  // Blinks fall due at 0.5 s and 1.0 s and the third only at 1.5 s, which leaves 0.3 s for the
  // ticks the waits above used up.
  peers.tick(60);  // 1.2 s at a blink every 0.5 s
  EXPECT_EQ(IntField(*ComponentNamed(*beacon, "Beacon"), "Blinks"), 2);
  EXPECT_EQ(IntField(*ComponentNamed(*beacon, "BlinkCounter"), "Heard"), 2);
  EXPECT_EQ(IntField(*ComponentNamed(copy, "BlinkCounter"), "Heard"), 2);
  EXPECT_EQ(IntField(*ComponentNamed(copy, "Beacon"), "Blinks"), 2);

  {
    World::Scope scope(host);
    ComponentNamed(*beacon, "Beacon")->SendMessage("Switch", {false});
  }
  EXPECT_FALSE(beacon->transform().Find("Lamp")->object().activeSelf()) << "server code's command runs at once";
  ASSERT_TRUE(peers.tickUntil([&] { return !copy.transform().Find("Lamp")->object().activeSelf(); }));
  // These 60 ticks are time enough for two more blinks, so a count still at 2 shows that blinking
  // stopped.
  peers.tick(60);
  EXPECT_EQ(IntField(*ComponentNamed(copy, "BlinkCounter"), "Heard"), 2) << "dark, it blinks no more";
}

}  // namespace
}  // namespace testing
}  // namespace norvo
