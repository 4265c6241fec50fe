#!/usr/bin/env bash
# What the game costs a player's machine: the real binary in a 3x window under Xvfb, its CPU
# time read from /proc/PID/stat over a stretch of wall time, on the idle main menu and in a
# running level, three runs each (min/median/max); the time from start to the first presented
# frame; and how many times real time a headless --fast game runs.
# Usage: bench/cpu.sh [SECONDS] [RUNS]   (defaults 30 and 3; builds the Release binary first)
# FROTHEX_BENCH_ONLY picks the parts, any of "menu level first fast" (first: only starts the
# game RUNS times and tells the time to its first presented frame; fast: the headless game
# alone, which needs no X server). FROTHEX_BENCH_SCALE=4 opens the window at another scale than
# 3 (4 fills the width of the 1280 by 1024 screen).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --bench
seconds=${1:-30}
runs=${2:-3}
scale=${FROTHEX_BENCH_SCALE:-3}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j6 --target frothex >/dev/null
game="$PWD/build-bench/frothex"
parts=" ${FROTHEX_BENCH_ONLY:-menu level fast} "
screens=""
for what in menu level first; do [[ "$parts" == *" $what "* ]] && screens+=" $what"; done
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -n "$screens" ]]; then
  cc -O2 -shared -fPIC -o "$work/present_log.so" bench/present_log.c -ldl
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  unset SDL_VIDEODRIVER
fi

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now_ns() { date +%s%N; }

# One run: starts the game, optionally taps Start once the menu is up, waits, then measures.
# Prints "CPU% XCPU% FIRST_MS PRESENTS_PER_S".
run_once() {
  local what=$1 data="$work/data-$RANDOM" log="$work/presents-$RANDOM"
  mkdir -p "$data"
  local start
  start=$(now_ns)
  FROTHEX_PRESENT_LOG="$log" LD_PRELOAD="$work/present_log.so" \
    "$game" --window --scale "$scale" --data-dir "$data" >/dev/null 2>&1 &
  local pid=$!
  if [[ "$what" == first ]]; then  # only until the first frame is presented, 10 s at most
    for _ in $(seq 200); do [[ -s "$log" ]] && break; sleep 0.05; done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1  # the X server lets the last run's window go before the next one starts
    local shown
    shown=$(head -n1 "$log")
    [[ -n "$shown" ]] || { echo "0 0 nan 0"; return; }
    awk -v f=$((shown - start)) 'BEGIN { printf "0 0 %.1f 0\n", f / 1e6 }'
    return
  fi
  sleep 8  # the intro ends and the main menu stands
  if [[ "$what" == level ]]; then
    local win
    win=$(xdotool search --sync --pid "$pid" | head -n1)
    # Start, at screen point 160,60
    xdotool mousemove --window "$win" $((160 * scale + scale / 2)) $((60 * scale + scale / 2)) click 1
    sleep 3  # the level's banner passes
  fi
  local c0 x0 t0 p0 c1 x1 t1 p1
  c0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb_pid"); t0=$(now_ns); p0=$(wc -l <"$log")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb_pid"); t1=$(now_ns); p1=$(wc -l <"$log")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  local first
  first=$(head -n1 "$log")
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v hz="$hz" \
      -v f=$((first - start)) -v p=$((p1 - p0)) \
    'BEGIN { s = t / 1e9; printf "%.2f %.2f %.1f %.2f\n", 100 * c / hz / s, 100 * x / hz / s, f / 1e6, p / s }'
}

# min/median/max of one column of the lines on stdin.
spread() {
  awk -v k="$1" '{ print $k }' | sort -g | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

for what in $screens; do
  : >"$work/$what"
  for i in $(seq "$runs"); do
    run_once "$what" | tee -a "$work/$what" | sed "s/^/  $what run $i: cpu% X-cpu% first-ms presents-per-s: /"
  done
  [[ "$what" == first ]] && continue
  echo "$what at scale $scale, ${seconds} s, min / median / max of $runs runs:"
  echo "  game CPU % of a core:    $(spread 1 <"$work/$what")"
  echo "  X server CPU % of core:  $(spread 2 <"$work/$what")"
  echo "  presents per second:     $(spread 4 <"$work/$what")"
done
if [[ -n "$screens" ]]; then
  echo "start to first presented frame, ms (all runs): $(cat "$work/menu" "$work/level" "$work/first" 2>/dev/null | spread 3)"
fi
[[ "$parts" == *" fast "* ]] || exit 0

# A whole game, headless and fast: intro, menu, a level played out to the name entry, the table.
script="$work/game.txt"
printf '%s\n' "wait 7200" "tap 160 60" "wait 1590" "tap 40 60" "wait 150" "tap 80 60" \
  "wait 150" "tap 120 100" "wait 2000" "wait 245000" "tap 160 183" "wait 500" "quit" >"$script"
game_ms=$((7200 + 1590 + 150 + 150 + 2000 + 245000 + 500))
: >"$work/fast"
for i in $(seq "$runs"); do
  data="$work/fast-$i"
  mkdir -p "$data"
  t0=$(now_ns)
  "$game" --headless --data-dir "$data" --script "$script" --fast --epoch 1700000000 >/dev/null
  t1=$(now_ns)
  awk -v g="$game_ms" -v t=$((t1 - t0)) 'BEGIN { printf "%.1f %.0f\n", g * 1e6 / t, t / 1e6 }' | tee -a "$work/fast" |
    sed "s/^/  fast run $i: times-real-time wall-ms: /"
done
echo "headless --fast whole game (${game_ms} ms of game), times real time: $(spread 1 <"$work/fast")"
