#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what lands where.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /opt/velmodb >/dev/null
expected="/opt/velmodb/bin/VelmoDB
/opt/velmodb/bin/VelmoDump
/opt/velmodb/share/man/man1/VelmoDB.1
/opt/velmodb/share/man/man1/VelmoDump.1"
actual=$(cd "$dest" && find . -type f | sed 's/^\.//' | sort)
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: installed files differ\nexpected:\n%s\nactual:\n%s\n' "$expected" "$actual"
  exit 1
fi
for program in VelmoDB VelmoDump; do
  [ -x "$dest/opt/velmodb/bin/$program" ] || { echo "FAIL: $program is not executable"; exit 1; }
done
banner=$("$dest/opt/velmodb/bin/VelmoDB" || true)
grep -q '^Velmo Database Creator$' <<<"$banner" || { echo "FAIL: the installed VelmoDB does not run"; exit 1; }
echo "ok: programs in bin/, man pages in share/man/man1/"
