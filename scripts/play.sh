#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and runs it: a window where there is a
# display, otherwise a headless single-player match. Extra arguments go to norvo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target norvo
if [ $# -gt 0 ]; then
  exec ./build/release/apps/norvo/norvo "$@"
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/apps/norvo/norvo
else
  exec ./build/release/apps/norvo/norvo --headless --single --seconds 30
fi
