#!/usr/bin/env bash
# Builds the game for the browser into build-web/play/: the page, frothex.js and frothex.wasm,
# which frothex-server serves at /play/. Installs Emscripten when missing (tools/deps.sh --web)
# and builds the libraries once into a cache outside the clone (tools/web-libs.sh). Prints the
# folder of the files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --web >&2
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Emscripten's optimiser needs Debian's acorn
prefix="${FROTHEX_WEB_PREFIX:-$(bash tools/web-libs.sh)}"
jobs=$(nproc)
((jobs > 8)) && jobs=8
build="${FROTHEX_WEB_BUILD:-build-web}"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFROTHEX_WEB_PREFIX="$prefix" >&2
cmake --build "$build" -j"$jobs" >&2
# The server hands out these copies to browsers that take gzip; -n keeps them reproducible.
for f in "$build"/play/*.{html,js,css,wasm,webmanifest}; do
  [[ -f "$f" ]] && gzip -9 -n -k -f "$f"
done
[[ "$build" == /* ]] && echo "$build/play" || echo "$PWD/$build/play"
