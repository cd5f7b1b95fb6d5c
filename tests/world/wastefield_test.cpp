// The default level as a player and an enemy would use it: stairs, a ramp, the ladder, the
// moving platform, and an agent finding its way round a building.
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/character_motor.h"
#include "characters/character_system.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/log/log.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics_service.h"
#include "world/item_spawner.h"

namespace norvo::testing {
namespace {

struct Wastefield : ::testing::Test {
  Wastefield() {
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
    steps(5);
    // Opened on its own, the level spawns the local player's character at its first spawn point.
    if (CharacterSystem* mine = LocalPlayerCharacter(world)) hero = &mine->object();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }
  // Puts the character at `p` facing `yaw` and plays an input script.
  void start(Vec3 p, float yaw, const std::string& script) {
    // The spawn took the pointer for looking, which would steer the facing set here.
    MouseLock::Of(world).SetMouseLocked(false);
    hero->transform().SetPositionAndRotation(p, Quat::Euler(0, yaw, 0));
    hero->GetComponent<CharacterMotor>()->movement.velocity = Vec3::zero();
    steps(5);
    std::string error;
    ASSERT_TRUE(world.service<InputService>().PlayScript(script, "test", &error)) << error;
  }
  // Highest point reached over `n` steps.
  float climbFor(int n) {
    float top = hero->transform().position().y;
    for (int i = 0; i < n; ++i) {
      world.Tick(0.02f);
      top = std::max(top, hero->transform().position().y);
    }
    return top;
  }
  World world;
  SceneObject* hero = nullptr;
};

TEST_F(Wastefield, TheCharacterStandsOnTheTerrain) {
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->GetComponent<CharacterMotor>()->IsGrounded());
  EXPECT_NEAR(hero->transform().position().y, 0.08, 0.05);
}

TEST_F(Wastefield, StairsLeadToTheUpperFloor) {
  start({-10, 0.1f, 5.5f}, 0, "0 axis Vertical 0.6\n");
  EXPECT_GT(climbFor(200), 2.4f) << "ten steps of 0.25";
}

TEST_F(Wastefield, TheRampIsWalkable) {
  // The ramp rises 15 degrees towards -Z.
  start({0, 0.1f, -9}, 180, "0 axis Vertical 1\n");
  EXPECT_GT(climbFor(120), 1.5f);
}

TEST_F(Wastefield, TheLadderIsClimbedByPushingForward) {
  start({16, 0.1f, -15.5f}, 0, "0 axis Vertical 1\n");
  EXPECT_GT(climbFor(200), 4.0f);
}

TEST_F(Wastefield, AClickTakesThePointerForLookingAndEscapeGivesItBack) {
  InputService& input = world.service<InputService>();
  input.InjectMouseButton(0, true);
  steps(1);
  input.InjectMouseButton(0, false);
  EXPECT_TRUE(input.cursorLocked());
  float yaw = hero->transform().eulerAngles().y;
  input.InjectMouseMotion({640, 360}, {40, 0});
  steps(3);
  EXPECT_NE(hero->transform().eulerAngles().y, yaw) << "mouse motion turns the character";
  input.InjectKey(KeyCode::Escape, true);
  steps(1);
  EXPECT_FALSE(input.cursorLocked());
}

TEST_F(Wastefield, ThePlatformMovesBackAndForth) {
  SceneObject* platform = world.Find("MovingPlatform");
  ASSERT_NE(platform, nullptr);
  float x0 = platform->transform().position().x;
  steps(100);
  float x1 = platform->transform().position().x;
  EXPECT_NEAR(x1 - x0, -3, 0.1) << "1.5 units a second towards -X";
}

// Past the terrain's edge the ground ends: what falls there is stopped at the level's bounds, 30 m
// below the terrain, instead of falling for ever. The character dies of it, a crate is put back.
TEST_F(Wastefield, WhatFallsOffTheEdgeOfTheTerrainIsBroughtBack) {
  ASSERT_NE(hero, nullptr);
  LogCapture log(world.log());
  SceneObject* crate = world.Instantiate(*world.templates().Load("templates/crate"), {0, 2, 70}, Quat::identity());
  hero->transform().setPosition({70, 2, 0});
  float lowest = 0;
  for (int i = 0; i < 300; ++i) {
    world.Tick(0.02f);
    lowest = std::min({lowest, hero->transform().position().y, crate->transform().position().y});
  }
  EXPECT_GT(lowest, -45.0f) << "a fall to at most one check beyond the bounds";
  EXPECT_FALSE(hero->GetComponent<CharacterSystem>()->IsAlive);
  const Vec3 back = crate->transform().position();
  EXPECT_TRUE(back.y > 0 && back.y < 9 && back.z < 64) << "on the terrain (at most 8 m high): " << back.x << " " << back.y << " " << back.z;
  int dies = 0, putBack = 0;
  for (const std::string& line : log.texts()) {
    dies += line.starts_with(hero->name + " left the world at (70.0, ") && line.ends_with("): it dies");
    putBack += line.starts_with("Crate left the world at (0.0, ") && line.ends_with(", 63.0)");
  }
  EXPECT_EQ(dies, 1);
  EXPECT_EQ(putBack, 1);
}

TEST_F(Wastefield, AnAgentWalksRoundTheWarehouseToTheFarSide) {
  SceneObject* enemy = world.CreateObject("Enemy");
  enemy->transform().setPosition({12, 0, 4});
  auto* agent = enemy->AddComponent<NavMeshAgent>();
  agent->speed = 4;
  steps(1);
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({12, 0, 20}));
  bool enteredWarehouse = false;
  for (int i = 0; i < 600 && Distance(enemy->transform().position(), {12, 0, 20}) > 0.6f; ++i) {
    world.Tick(0.02f);
    Vec3 p = enemy->transform().position();
    enteredWarehouse |= p.x > 8.2f && p.x < 15.8f && p.z > 8.2f && p.z < 15.8f;
  }
  EXPECT_LT(Distance(enemy->transform().position(), {12, 0, 20}), 0.6f);
  EXPECT_FALSE(enteredWarehouse);
}

// Each loot spawner of the level, with the player near it once, puts its batch inside its own box
// at whole-unit offsets, on the ground there.
TEST_F(Wastefield, LootAppearsInsideEachSpawnersBoxOnTheGroundWhenThePlayerComesNear) {
  ASSERT_NE(hero, nullptr);
  const std::vector<ItemSpawner*> spawners = world.FindObjectsOfType<ItemSpawner>();
  ASSERT_GE(spawners.size(), 2u);
  for (ItemSpawner* spawner : spawners) {
    SCOPED_TRACE(spawner->object().name);
    const Vec3 centre = spawner->transform().position(), scale = spawner->transform().lossyScale();
    // Within reach (its x scale) but outside its box, so that nothing is picked up at once.
    start(Vec3{centre.x - (scale.x - 0.5f), 0.08f, centre.z}, 0, "");
    steps(10);
    ASSERT_FALSE(spawner->itemList.empty());
    for (const Ref<SceneObject>& item : spawner->itemList) {
      ASSERT_TRUE(item);
      const Vec3 at = item->transform().position(), offset = at - centre;
      const float halfX = std::trunc(scale.x * 0.5f), halfZ = std::trunc(scale.z * 0.5f);
      EXPECT_FLOAT_EQ(offset.x, std::round(offset.x));
      EXPECT_FLOAT_EQ(offset.z, std::round(offset.z));
      EXPECT_TRUE(offset.x >= -halfX && offset.x <= halfX - 1 && offset.z >= -halfZ && offset.z <= halfZ - 1)
          << offset.x << " " << offset.z;
      World::Scope scope(world);
      const std::optional<Vec3> ground = Physics::FindGround(Vec3{at.x, centre.y, at.z});
      ASSERT_TRUE(ground.has_value());
      EXPECT_NEAR(at.y, ground->y + 0.1f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace norvo::testing
