#!/usr/bin/env bash
# Builds the web build with Emscripten and runs the end-to-end suite against
# its programs as Node.js scripts, which act on the real file system, in
# shards: the same core the page runs, byte for byte.
#
#   tests/web/node.sh SOURCE_DIR BUILD_DIR E2E_TESTS_BINARY
#
# Exits 77 (skipped) where Emscripten or Node.js is missing (Debian: emscripten).
set -euo pipefail
src=$1 build=$2 e2e=$3

# shellcheck source=build.sh
. "$src/tests/web/build.sh"
web_build "$src" "$build"
echo "testing $build/*.js under Node.js $(node --version)"

# The glue of this Emscripten fetches its wasm under Node 18 and later
# unless told not to.
export VELMODB_BIN=$build/VelmoDB.js VELMODUMP_BIN=$build/VelmoDump.js VELMOLAYOUT_BIN=$build/VelmoLayout.js \
  VELMOCHECK_BIN=$build/VelmoCheck.js VELMODB_RUNNER="node --no-experimental-fetch" VELMODB_WEB=1
# shellcheck source=../support/shards.sh
. "$src/tests/support/shards.sh"
run_shards "$e2e" "$build" || { echo "FAIL: the web build differs"; exit 1; }
