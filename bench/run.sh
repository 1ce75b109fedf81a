#!/usr/bin/env bash
# Builds the programs in Release with the benchmark's floor and benchmarks
# them: bench/run.sh [runs]
# Optional tools: /usr/bin/time (package time), valgrind, libpalm-perl.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF -DVELMODB_BENCH=ON >/dev/null
cmake --build build-bench -j 4 --target VelmoDB VelmoCheck bench_floor >/dev/null
echo "$(date -u +%Y-%m-%d), $(nproc) cores"
perl bench/bench.pl build-bench "$@"
