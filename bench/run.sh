#!/usr/bin/env bash
# Builds a Release VelmoDB and benchmarks it: bench/run.sh [runs]
# Optional tools: /usr/bin/time (package time), valgrind, libpalm-perl.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF >/dev/null
cmake --build build-bench -j 4 --target VelmoDB >/dev/null
perl bench/bench.pl build-bench/VelmoDB "$@"
