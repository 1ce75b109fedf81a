#!/bin/sh
# The safety cases again where the system has no unnamed files, so that
# VelmoDB takes its named work file: in a private mount namespace with /proc
# covered (no /proc/self/fd), and, where the kernel has vfat, on a FAT image,
# as on the handheld's memory cards.
# Each half is a test of its own, skipped (77) where it cannot run.
# Usage: run.sh no-proc|fat E2E_TESTS BUILD_DIR
set -eu
mode=$1
tests=$2
work=$3/named
safety='SafeFiles.*:Faults.*:Database.TwoRunsInOneDirectory'

if [ "$(id -u)" != 0 ]; then echo "skipped: a private mount namespace needs root"; exit 77; fi
if ! unshare -m true 2>/dev/null; then echo "skipped: unshare -m is refused here"; exit 77; fi

if [ "$mode" = no-proc ]; then
  exec unshare -m sh -c '
    mount -t tmpfs none /proc
    if [ -e /proc/self/fd ]; then echo "/proc is still there"; exit 1; fi
    exec "$0" --gtest_filter="$1" --gtest_brief=1' "$tests" "$safety"
fi

if ! grep -qw vfat /proc/filesystems && ! modprobe -q vfat 2>/dev/null; then
  echo "skipped: this kernel has no vfat"
  exit 77
fi
if ! command -v mkfs.vfat >/dev/null; then echo "skipped: no mkfs.vfat (dosfstools)"; exit 77; fi
rm -rf "$work" && mkdir -p "$work/mnt"
truncate -s 256M "$work/fat.img"
mkfs.vfat -F 32 "$work/fat.img" >/dev/null
# FAT has no links, FIFOs or permission bits: the cases that need none.
unshare -m sh -c '
  mount -o loop "$2/fat.img" "$2/mnt"
  TMPDIR=$2/mnt exec "$0" --gtest_brief=1 \
    --gtest_filter="SafeFiles.ParallelRuns*:SafeFiles.AKilledRun*:Faults.DatabaseWriteFailsPartWay:Faults.WorkFileWriteFailsPartWay:Database.TwoRunsInOneDirectory"' \
  "$tests" "$work"
