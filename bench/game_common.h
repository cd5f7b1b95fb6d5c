// A game world started as the norvo program starts one headless: the boot scene, then the
// menu's start button of `request` pressed by the command-line start, one frame of 1/60 s of
// game time at a time (as a headless program runs).
#pragma once

#include <string>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "driver/command_line_start.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/physics/character_controller.h"

namespace norvo::bench {

inline constexpr float kDt = 1.0f / 60;

struct StartedGame {
  StartedGame(const std::string& name, StartRequest request) : world(WorldOptions{}.withName(name)), start(request) {
    world.log().setLevel(LogLevel::Warning);
    World::Scope scope(world);
    world.scenes().LoadScene("boot");
  }
  void frame() {
    world.Tick(kDt);
    start.afterFrame(world);
  }
  // The local player's character is made and on the ground.
  bool standing() {
    World::Scope scope(world);
    CharacterSystem* c = LocalPlayerCharacter(world);
    if (!c) return false;
    auto* body = c->object().GetComponent<CharacterController>();
    return body && body->isGrounded();
  }
  World world;
  CommandLineStart start;
};

}  // namespace norvo::bench
