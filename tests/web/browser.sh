#!/usr/bin/env bash
# Builds the page and tests it in headless chromium: tests/web/browser.py.
#   tests/web/browser.sh SOURCE_DIR WEB_BUILD_DIR NATIVE_BUILD_DIR
# Exits 77 (skipped) where Emscripten, chromium, chromedriver or selenium is
# missing (Debian: emscripten chromium chromium-driver python3-selenium).
set -euo pipefail
src=$1 build=$2 native=$3
# shellcheck source=build.sh
. "$src/tests/web/build.sh"
web_build "$src" "$build"
exec /usr/bin/python3 "$src/tests/web/browser.py" "$build/velmodb.html" "$native" "$build/screenshots"
