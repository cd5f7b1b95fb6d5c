#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs (the game, the dedicated server and the
# match-making service) and runs the game: a window where there is a display, otherwise a headless
# single-player match. Extra arguments go to norvo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target norvo norvo-server norvo-matchmaker
if [ $# -gt 0 ]; then
  exec ./build/release/apps/norvo/norvo "$@"
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/apps/norvo/norvo
else
  exec ./build/release/apps/norvo/norvo --headless --single --seconds 30
fi
