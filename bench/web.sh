#!/usr/bin/env bash
# The browser's game's figures (bench/web_bench.js): builds the desktop build's server and the
# browser's game when needed, then measures in Debian's headless Chromium.
# Usage: bash bench/web.sh [RUNS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
play=$(bash tools/web.sh)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target frothex-server frothex_web_script >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/web_bench.js --server build/server/frothex-server \
  --script-maker build/tests/frothex_web_script --play "$play" --runs "${1:-3}" --seconds "${2:-30}"
