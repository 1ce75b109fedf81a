#!/usr/bin/env bash
# Builds the programs in Release with the benchmark's floor and benchmarks
# them: bench/run.sh [runs]
# Optional tools: /usr/bin/time (package time), valgrind, libpalm-perl.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF -DVELMODB_BENCH=ON >/dev/null
cmake --build build-bench -j 4 --target VelmoDB VelmoCheck VelmoLayout bench_floor >/dev/null
echo "$(date -u +%Y-%m-%d), $(nproc) cores"
perl bench/bench.pl build-bench "$@"
# The page's times, where Emscripten and chromium are there.
if command -v emcmake >/dev/null && command -v chromium >/dev/null && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
  emcmake cmake -S . -B build-bench-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-bench-web -j 4 >/dev/null
  source=$(mktemp)
  perl bench/gen.pl 65534 > "$source"
  /usr/bin/python3 bench/web.py build-bench-web/velmodb.html "$source" 7 build-bench
  rm -f "$source"
fi
