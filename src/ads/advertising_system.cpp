#include "ads/advertising_system.h"

#include "platform/host/host_bridge.h"

namespace norvo {

namespace {

bool CallHost(World& world, const std::string& method, const std::string* argument) {
  HostBridge& bridge = world.service<HostBridge>();
  try {
    if (argument)
      bridge.Call(method, *argument);
    else
      bridge.Call(method);
    return true;
  } catch (const HostError&) {
    return false;  // the bridge has logged it
  }
}

}  // namespace

bool AdvertisingSystem::Request(World& world, std::string_view method) {
  const std::string name(method);
  world.log().Info(name);
  return CallHost(world, name, nullptr);
}

bool AdvertisingSystem::ADShowReward(World& world, const std::string& award) {
  world.log().Info("ADShowReward:" + award);
  return CallHost(world, "ADShowReward", &award);
}

}  // namespace norvo
