#include "ai/ai_manager.h"

#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(AIManager, Component) {
  type.fields<&Self::UpdateInterval, &Self::PlayerTag>().nonNegative<&Self::UpdateInterval>();
}
NORVO_REGISTRY_FILL(aiManager, AIManager);

void TargetCollector::SetTarget(World& world, const std::string& tag) {
  Targets.clear();
  for (SceneObject* o : world.FindObjectsWithTag(tag)) Targets.emplace_back(o);
}

void AIManager::Update() {
  const auto now = static_cast<float>(world().time.time);
  if (now <= timeTmp + UpdateInterval) return;
  TargetTypeCount = 0;
  for (auto& [tag, collector] : TargetList) {
    if (!collector->IsActive) continue;
    collector->SetTarget(world(), tag);
    collector->IsActive = false;
    ++TargetTypeCount;
  }
  timeTmp = now;
}

TargetCollector* AIManager::FindTargetTag(const std::string& tag) {
  auto it = TargetList.find(tag);
  if (it == TargetList.end()) {
    auto collector = std::make_shared<TargetCollector>();
    collector->SetTarget(world(), tag);
    TargetList.emplace(tag, std::move(collector));
    return nullptr;
  }
  it->second->IsActive = true;
  return it->second.get();
}

bool AIManager::IsPlayerAround(Vec3 position, float distance) const {
  auto it = TargetList.find(PlayerTag);
  if (it == TargetList.end()) return false;
  for (const Ref<SceneObject>& target : it->second->Targets)
    if (SceneObject* o = target.get(); o && Distance(o->transform().position(), position) <= distance) return true;
  return false;
}

void AIManager::Clear() {
  for (auto& [tag, collector] : TargetList) collector->Clear();
  TargetList = {};
}

}  // namespace norvo
