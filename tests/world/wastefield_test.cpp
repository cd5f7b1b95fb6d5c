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

}  // namespace
}  // namespace norvo::testing
