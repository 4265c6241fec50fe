#!/usr/bin/env bash
# Builds Frothex (installing what it needs) and starts the game; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target frothex
exec build/frothex "$@"
