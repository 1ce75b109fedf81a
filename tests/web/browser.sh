#!/usr/bin/env bash
# Builds the page and tests it in headless chromium: tests/web/browser.py.
#   tests/web/browser.sh SOURCE_DIR WEB_BUILD_DIR NATIVE_BUILD_DIR
# Exits 77 (skipped) where Emscripten, chromium, chromedriver or selenium is
# missing (Debian: emscripten chromium chromium-driver python3-selenium), and
# reports itself skipped where axe-core cannot be had (npm).
set -euo pipefail
src=$1 build=$2 native=$3
# shellcheck source=build.sh
. "$src/tests/web/build.sh"
web_build "$src" "$build"
# axe-core, from the npm registry as the lock file pins it, checks the page
# against WCAG; without it the test reports itself skipped, never passed.
axe=$build/axe
if [ ! -f "$axe/node_modules/axe-core/axe.min.js" ] && command -v npm >/dev/null; then
  mkdir -p "$axe" && cp "$src/tests/web/axe/package.json" "$src/tests/web/axe/package-lock.json" "$axe/"
  npm ci --prefix "$axe" --no-audit --no-fund --ignore-scripts >/dev/null 2>&1 || echo "npm ci of axe-core failed"
fi
export VELMODB_AXE=$axe/node_modules/axe-core/axe.min.js
exec /usr/bin/python3 "$src/tests/web/browser.py" "$build/velmodb.html" "$native" "$build/screenshots"
