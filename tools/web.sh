#!/usr/bin/env bash
# Builds the game for the browser into build-web/play/: the page, frothex.js and frothex.wasm,
# which frothex-server serves at /play/. Installs Emscripten when missing (tools/deps.sh --web)
# and builds the libraries once into a cache outside the clone (tools/web-libs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --web
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Emscripten's optimiser needs Debian's acorn
prefix="${FROTHEX_WEB_PREFIX:-$(bash tools/web-libs.sh)}"
jobs=$(nproc)
((jobs > 8)) && jobs=8
build="${FROTHEX_WEB_BUILD:-build-web}"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFROTHEX_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j"$jobs"
echo "$PWD/$build/play"
