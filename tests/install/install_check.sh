#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what lands where,
# then runs each installed program once.
#   install_check.sh BUILD_DIR NOTICES PROGRAM...
# NOTICES is OFF for an instrumented build, which derives no notices of
# what it links in and so installs no copyright file.
set -euo pipefail
build=$1
notices=$2
shift 2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /opt/velmodb >/dev/null
expected=$( {
  for program in "$@"; do
    echo "/opt/velmodb/bin/$program"
    echo "/opt/velmodb/share/man/man1/$program.1.gz"
  done
  [ "$notices" = OFF ] || echo /opt/velmodb/share/doc/velmodb/copyright
  echo /opt/velmodb/share/doc/velmodb/changelog.gz
} | sort)
actual=$(cd "$dest" && find . -type f | sed 's/^\.//' | sort)
if [ "$actual" != "$expected" ]; then
  printf 'FAIL: installed files differ\nexpected:\n%s\nactual:\n%s\n' "$expected" "$actual"
  exit 1
fi
for program in "$@"; do
  [ -x "$dest/opt/velmodb/bin/$program" ] || { echo "FAIL: $program is not executable"; exit 1; }
  gzip -t "$dest/opt/velmodb/share/man/man1/$program.1.gz" || { echo "FAIL: $program.1.gz"; exit 1; }
done
banner=$("$dest/opt/velmodb/bin/VelmoDB" || true)
grep -q '^Velmo Database Creator$' <<<"$banner" || { echo "FAIL: the installed VelmoDB does not run"; exit 1; }
for program in "$@"; do
  [ "$program" = VelmoDB ] && continue
  "$dest/opt/velmodb/bin/$program" --version | grep -q "^$program (VelmoDB) " ||
    { echo "FAIL: the installed $program does not run"; exit 1; }
done
echo "ok: programs in bin/, man pages in share/man/man1/, copyright and changelog in share/doc/velmodb/"
