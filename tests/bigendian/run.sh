#!/usr/bin/env bash
# Cross-builds VelmoDB for s390x (big-endian) and runs the end-to-end suite
# and the independent reader's check against that binary under qemu-user.
#
#   tests/bigendian/run.sh SOURCE_DIR BUILD_DIR E2E_TESTS_BINARY
#
# Exits 77 (skipped) where the cross compiler or qemu-s390x is missing
# (Debian: g++-s390x-linux-gnu qemu-user).
set -euo pipefail
src=$1 build=$2 e2e=$3

for tool in s390x-linux-gnu-g++ qemu-s390x; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

# Linked statically: under emulation, loading shared libraries dominates each run.
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/s390x-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
cmake --build "$build" -j 4 >/dev/null
bin=$build/VelmoDB

# Byte 5 of an ELF header is 2 for a big-endian object; 18-19 hold the machine (22: s390).
data=$(od -An -tu1 -j5 -N1 "$bin" | tr -d ' ')
machine=$(od -An -tx1 -j18 -N2 "$bin" | tr -d ' ')
if [ "$data" != 2 ] || [ "$machine" != 0016 ]; then
  echo "FAIL: $bin is not a big-endian s390x program (EI_DATA $data, e_machine $machine)"
  exit 1
fi
runner="qemu-s390x -L /usr/s390x-linux-gnu"
echo "testing $bin: big-endian s390x ELF, run by: $runner"
banner=$($runner "$bin" || true)
printf '%s\n' "$banner" | sed -n 4,5p

export VELMODB_BIN=$bin VELMODUMP_BIN=$build/VelmoDump VELMOLAYOUT_BIN=$build/VelmoLayout \
  VELMOCHECK_BIN=$build/VelmoCheck VELMODB_RUNNER=$runner
# shellcheck source=../support/shards.sh
. "$src/tests/support/shards.sh"
run_shards "$e2e" "$build" || { echo "FAIL: the big-endian build differs"; exit 1; }
if perl -MPalm::PDB -e1 2>/dev/null; then
  perl "$src/tests/pdb/palm_pdb_check.pl" "$bin"
fi
