#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 30)
#
# New inputs go to build-fuzz/corpus/TARGET; a crash is written to
# build-fuzz/crash-* and stops the run. Put a crash's input in
# tests/fuzz/regressions/TARGET/ so the ordinary tests replay it forever.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMODB_FUZZ=ON -DVELMODB_TESTS=OFF >/dev/null
cmake --build build-fuzz -j 4 >/dev/null
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1
for fuzzer in build-fuzz/tests/fuzz/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  extra=()
  [ "$name" = source ] || [ "$name" = check ] && extra=(examples)
  echo "fuzzing $name for $seconds s"
  log=build-fuzz/$name.log
  status=0
  "$fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -dict="tests/fuzz/$name.dict" -artifact_prefix=build-fuzz/ \
    "$corpus" "tests/fuzz/seeds/$name" "tests/fuzz/regressions/$name" "${extra[@]}" >"$log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' "$log" || true
  # A campaign reaches its inputs only if each is cheap: the goal is 20000
  # a second on one core, sanitizers and all.
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  [ -n "$speed" ] && echo "$name: $speed inputs a second on one core, goal 20000: $([ "$speed" -ge 20000 ] && echo met || echo MISSED)"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzzing $name failed"
    exit 1
  fi
done
