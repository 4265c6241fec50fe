#!/usr/bin/env bash
# Builds Frothex and runs every test, the browser's game's too, then the same tests in the
# sanitizer build, then under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# The browser's packages too, here at once: the build beside the release build installs nothing.
tools/deps.sh --web
jobs=$(nproc)
# Many tests wait on servers, child programs and timers; two more than the cores keeps them busy.
tests=$((jobs + 2))

# The browser's game builds beside the release build, its libraries from Debian's sources the
# first time (tools/web-libs.sh), in a session of its own that ends with this script.
web_build="${FROTHEX_WEB_BUILD:-build-web}"  # tools/web.sh's folder, in this clone
mkdir -p "$web_build"
setsid bash tools/web.sh >/dev/null 2>"$web_build/build.log" &
web=$!
trap 'kill -- -"$web" 2>/dev/null || true' EXIT
# The standings' browser test and the game's drive Chromium with the same npm packages.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFROTHEX_WEB_TESTS=ON \
  -DFROTHEX_WEB_PLAY_DIR="$PWD/$web_build/play"
cmake --build build -j"$jobs"
if ! wait "$web"; then
  tail -n 60 "$web_build/build.log" >&2
  echo "The browser's game did not build: see $web_build/build.log" >&2
  exit 1
fi
trap - EXIT
ctest --test-dir build --output-on-failure -j"$tests"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DFROTHEX_SANITIZE=ON -DFROTHEX_BENCHMARKS=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$tests"

# Every ThreadSanitizer report goes to a file of its own, so that one from a program that a
# test starts counts too, whether or not the test looks at that program's exit code.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DFROTHEX_TSAN=ON -DFROTHEX_BENCHMARKS=OFF
cmake --build build-tsan -j"$jobs"
reports="$PWD/build-tsan/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
status=0
# The display compares every frame with the last one, whole; checking each byte of that compare
# is most of a checked game's time, and the compare runs under the display's lock anyway.
TSAN_OPTIONS="${TSAN_OPTIONS:-} log_path=$reports/report second_deadlock_stack=1 intercept_memcmp=0 suppressions=$PWD/tools/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$tests" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  cat "$reports"/* >&2
  echo "ThreadSanitizer reported in $(ls "$reports" | wc -l) process(es): see $reports" >&2
  exit 1
fi
exit "$status"
