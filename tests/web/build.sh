# Sourced by the web tests: builds the web build with Emscripten into $build,
# or exits 77 (skipped) where Emscripten or Node.js is missing (Debian:
# emscripten).
#   web_build SOURCE_DIR BUILD_DIR
web_build() {
  local src=$1 build=$2 tool
  for tool in emcmake node; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed: skipped"
      exit 77
    fi
  done
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j 4 >/dev/null
}
