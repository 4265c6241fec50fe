#!/usr/bin/env bash
# Builds the reply fuzz target with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, and runs it from the saved corpus. New inputs it finds go to build-fuzz/corpus;
# copy the telling ones into tests/fuzz/corpus, where every test run replays them.
#   tools/fuzz.sh                  ten million inputs
#   tools/fuzz.sh -runs=N          N inputs; any other libFuzzer option passes through
#   tools/fuzz.sh -runs=N -jobs=4 -workers=4    four processes of N inputs each (logs in
#                                  build-fuzz/fuzz-*.log)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --fuzz

out=build-fuzz
mkdir -p "$out/corpus"
clang++-14 -std=c++17 -O2 -g -Wall -Wextra -Werror \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc src/app/Str.cpp src/online/ReplyText.cpp src/online/ReplyParser.cpp \
  tests/fuzz/ReplyFuzz.cpp -o "$out/reply_fuzz"

args=("$@")
[[ " ${args[*]-} " == *" -runs="* || " ${args[*]-} " == *" -max_total_time="* ]] ||
  args+=(-runs=10000000)
seeds=$(pwd)/tests/fuzz/corpus
cd "$out"
exec ./reply_fuzz -max_len=1024 -print_final_stats=1 -artifact_prefix=crash- "${args[@]}" \
  corpus "$seeds"
