#!/usr/bin/env bash
# Cross-builds the programs as native Windows programs with mingw-w64 and
# runs the end-to-end suite against the .exe files under Wine, in shards.
#
#   tests/windows/run.sh SOURCE_DIR BUILD_DIR E2E_TESTS_BINARY
#
# Wine's prefix is VELMODB_WINEPREFIX, by default ~/.cache/velmodb/wineprefix.
# Exits 77 (skipped) where the cross compiler or Wine is missing (Debian:
# g++-mingw-w64-x86-64-posix wine wine64).
set -euo pipefail
src=$1 build=$2 e2e=$3

for tool in x86_64-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null

for program in VelmoDB VelmoDump VelmoCheck VelmoLayout; do
  exe=$build/$program.exe
  # A PE file starts with MZ; its imports name only Windows' own DLLs.
  if [ "$(head -c 2 "$exe")" != MZ ]; then
    echo "FAIL: $exe is not a Windows program"
    exit 1
  fi
  if x86_64-w64-mingw32-objdump -p "$exe" | grep 'DLL Name' | grep -viE 'kernel32|msvcrt|shell32|user32|advapi32'; then
    echo "FAIL: $exe needs a DLL that Windows does not have"
    exit 1
  fi
done
# The console's reader, a test tool of its own: no program links it.
probe=$build/console_probe.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -municode -static -o "$probe" \
  "$src/tests/windows/console_probe.cpp"

# Wine's prefix (about 700 MB) is made once and kept outside the build
# folder, for every build and run to reuse.
export WINEPREFIX=${VELMODB_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velmodb/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
# One run at a time in a prefix: another's closing `wineserver -k`, or its
# server starting or ending, kills this run's programs mid-way, and they
# leave no output.
exec 9>"$WINEPREFIX.lock"
flock 9
# With address space randomisation, Wine now and then fails to map its
# shared user data (c0000018) and the program never runs.
runner="setarch $(uname -m) -R wine"
setarch "$(uname -m)" -R true 2>/dev/null || runner=wine
$runner wineboot --init >/dev/null 2>&1 || true
# The server stays up for the whole run: by itself it ends a few seconds
# after its last program, and a program that starts just then finds it
# going and ends with no output. Once the one wineboot started has ended.
wineserver -w
wineserver -p
echo "testing $build/*.exe under $(wine --version), run by: $runner"
printf '%s\n' "$($runner "$build/VelmoDB.exe" | tr -d '\r' | sed -n 4,5p)"

export VELMODB_BIN=$build/VelmoDB.exe VELMODUMP_BIN=$build/VelmoDump.exe VELMOLAYOUT_BIN=$build/VelmoLayout.exe \
  VELMOCHECK_BIN=$build/VelmoCheck.exe VELMODB_RUNNER=$runner VELMODB_WINDOWS=1
# shellcheck source=../support/shards.sh
. "$src/tests/support/shards.sh"
status=0
run_shards "$e2e" "$build" || status=1
# shellcheck disable=SC2086 # the runner is words
"$src/tests/windows/console.sh" "$build" "$probe" $runner || status=1
wineserver -k 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "FAIL: the Windows programs differ"; exit 1; }
