/*
 * Owns the nav-mesh and crowd of a world and keeps the registered agents in step with them. Build
 * gathers static colliders into triangles, makes the mesh, then a crowd on it, and joins every
 * registered agent. Agents register through Add and Remove whether or not a crowd exists, so
 * crowd_ may be null between builds. The scene settings reader at the top fills the settings that
 * Build uses.
 */
#include "platform/navigation/navigation_service.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

namespace {

// A scene's "settings": {"navigation": {"agentRadius": 0.5, "agentHeight": 2, ...}}.
const bool kSettingsRegistered = [] {
  RegisterSceneSettings("navigation", [](World& world, const DataValue& v, DataContext& ctx) {
    if (!v.isObject()) ctx.fail("expected an object");
    // Read into a copy: settings a build cannot take leave the service's as they were.
    nav::NavBuildSettings s = world.service<NavigationService>().settings;
    // The pointers lead into the local copy, so reading a member leaves the live settings alone.
    const std::pair<const char*, float*> floats[] = {
        {"agentRadius", &s.agentRadius}, {"agentHeight", &s.agentHeight}, {"agentMaxClimb", &s.agentMaxClimb},
        {"agentMaxSlope", &s.agentMaxSlope}, {"cellSize", &s.cellSize}, {"cellHeight", &s.cellHeight}};
    std::vector<std::string> names{"tileSize"};
    for (const auto& [name, field] : floats) names.push_back(name);
    for (const auto& member : v.members()) {
      const std::string& key = member.first;
      DataContext::At at(ctx, key);
      if (key == "tileSize") {
        readValue(s.tileSize, member.second, ctx);
        continue;
      }
      auto f = std::find_if(std::begin(floats), std::end(floats), [&](auto& p) { return key == p.first; });
      if (f == std::end(floats)) ctx.fail("unknown navigation setting" + Suggest(key, names));
      readValue(*f->second, member.second, ctx);
    }
    if (auto problem = nav::CheckSettings(s)) {
      // Declared outside the if so that it still exists when fail runs. A setting the scene didn't
      // write has no member to point at.
      std::optional<DataContext::At> at;
      if (v.contains(problem->setting)) at.emplace(ctx, problem->setting);
      ctx.fail(problem->what);
    }
    world.service<NavigationService>().settings = s;
  });
  return true;
}();


// What a static collider adds to the walkable world. Round shapes count as their boxes.
void AddCollider(nav::NavGeometry& g, const Collider& c) {
  physics::Shape s = c.shape();
  Vec3 at = c.worldCenter();
  Quat rotation = c.transform().rotation();
  switch (s.type) {
    case physics::ShapeType::Box: g.AddBox(at, s.size, rotation); break;
    case physics::ShapeType::Sphere: g.AddBox(at, Vec3::one() * (2 * s.radius), rotation); break;
    case physics::ShapeType::Capsule: {
      Vec3 size = Vec3::one() * (2 * s.radius);
      Vec3 along = s.direction == 0 ? Vec3::right() : s.direction == 2 ? Vec3::forward() : Vec3::up();
      // The straight part is added along the axis only: radius 0.5 and height 2 give a 1 x 2 x 1
      // box. A height below the diameter adds nothing, leaving a cube.
      g.AddBox(at, size + along * std::max(0.0f, s.height - 2 * s.radius), rotation);
      break;
    }
    case physics::ShapeType::Mesh: g.AddMesh(s.vertices, s.indices, at, rotation); break;
    case physics::ShapeType::Terrain: {
      const physics::HeightField& f = s.terrain;
      g.AddHeightField(at, f.samplesX, f.samplesZ, f.spacingX, f.spacingZ, f.heights);
      break;
    }
  }
}

}  // namespace

NavigationService::NavigationService(World& world) : WorldService(world) { (void)kSettingsRegistered; }
NavigationService::~NavigationService() = default;

bool NavigationService::Build() {
  // The crowd is built on the mesh, so it goes first.
  crowd_.reset();
  mesh_.reset();
  nav::NavGeometry g;
  if (auto* physics = world().findService<PhysicsService>()) {
    for (Collider* c : physics->colliders()) {
      // Triggers don't block, and bodies and characters can move away from where they would be
      // baked in.
      if (c->isTrigger || c->attachedRigidbody() || dynamic_cast<CharacterController*>(c)) continue;
      AddCollider(g, *c);
    }
  }
  std::string error;
  mesh_ = nav::NavMesh::Build(g, settings, &error);
  if (!mesh_) {
    world().log().Warning("navigation: " + error);
    return false;
  }
  crowd_ = std::make_unique<nav::NavCrowd>(*mesh_);
  // Ids from the old crowd mean nothing in this one; Join gives each agent a new id.
  for (NavMeshAgent* a : agents_) a->Join(*crowd_);
  return true;
}

void NavigationService::sceneLoaded(const Scene&) { Build(); }

void NavigationService::Add(NavMeshAgent& a) {
  agents_.push_back(&a);
  // Without a crowd the agent just waits in the list until a Build succeeds.
  if (crowd_) a.Join(*crowd_);
}

void NavigationService::Remove(NavMeshAgent& a) {
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
  if (crowd_) crowd_->RemoveAgent(*a.id_);
  *a.id_ = nav::AgentId::None;
}

void NavigationService::lateFrame() {
  float dt = world().time.deltaTime;
  // Written as a negation so that a NaN step is skipped along with zero and negative ones.
  if (!crowd_ || !(dt > 0)) return;
  // All agents send their changes before the single step and read results after it, so none sees a
  // half-updated crowd.
  for (NavMeshAgent* a : agents_) a->BeforeUpdate(*crowd_);
  crowd_->Update(dt);
  for (NavMeshAgent* a : agents_) a->AfterUpdate(*crowd_, dt);
}

}  // namespace norvo
