#pragma once
// The window front end as the benchmarks that draw open it: 1280x720, no vsync (a frame costs
// what it draws, not the display's rate). None, and the benchmark skipped, where there is no display.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/app/frontend.h"
#include "platform/engine/world.h"

namespace norvo::bench {

inline std::unique_ptr<Frontend> OpenBenchWindow(World& world, benchmark::State& state) {
  FrontendOptions options;
  options.width = 1280;
  options.height = 720;
  options.vsync = false;
  auto frontend = CreateWindowFrontend(world, options);
  if (!frontend) state.SkipWithError("no window: run under a display");
  return frontend;
}

}  // namespace norvo::bench
