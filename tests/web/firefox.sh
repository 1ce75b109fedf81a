#!/usr/bin/env bash
# Builds the page and tests its main flows in headless Firefox ESR, driven
# through Marionette: tests/web/firefox.py.
#   tests/web/firefox.sh SOURCE_DIR WEB_BUILD_DIR NATIVE_BUILD_DIR
# Exits 77 (skipped) where Emscripten or firefox-esr is missing (Debian:
# emscripten firefox-esr).
set -euo pipefail
src=$1 build=$2 native=$3
if ! command -v "${VELMODB_FIREFOX:-firefox-esr}" >/dev/null; then
  echo "firefox-esr is not installed: skipped"
  exit 77
fi
# shellcheck source=build.sh
. "$src/tests/web/build.sh"
web_build "$src" "$build"
exec /usr/bin/python3 "$src/tests/web/firefox.py" "$build/velmodb.html" "$native" "$build/firefox"
