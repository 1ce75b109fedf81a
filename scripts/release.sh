#!/usr/bin/env bash
# Builds everything an author or a packager downloads, from the committed
# tree, into dist/:
#
#   velmodb.html                  the page, one offline file
#   velmodb-VERSION-win64.zip     the Windows programs, the page and the documents
#   velmodb_VERSION_amd64.deb     the Debian package, the page and its menu entry with it
#   velmodb-VERSION.tar.gz        the source, as `git archive` gives it
#   SHA256SUMS                    over all of them
#
#   scripts/release.sh
#
# Reproducible: two clones, in any folders, at any time, give the same
# bytes. It builds from an export of HEAD (so the tree must be clean), every
# time stamp is the last commit's (SOURCE_DATE_EPOCH), archive entries are
# sorted and no file holds a build path. Needs what the packages need:
# emscripten, g++-mingw-w64-x86-64-posix, groff-base, dpkg-dev, file; and
# lintian and desktop-file-validate (desktop-file-utils), which check them.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "release: $*" >&2; exit 1; }
for tool in git python3 emcmake node x86_64-w64-mingw32-g++-posix groff dpkg-shlibdeps lintian desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
if ! git diff --quiet HEAD -- || [ -n "$(git ls-files --others --exclude-standard)" ]; then
  fail "the tree has changes that are not committed; a release is built from a commit"
fi

version=$(sed -n 's/^project(VelmoDB VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# A release's changes are listed under its own heading, none left unreleased.
unreleased=$(awk '/^## \[Unreleased\]/ {on = 1; next} /^## / {on = 0} on && NF' CHANGELOG.md)
[ -z "$unreleased" ] || fail "CHANGELOG.md lists unreleased changes; move them under [$version]"

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export TZ=UTC LC_ALL=C
umask 022

work=$PWD/build-release
name=velmodb-$version
rm -rf "$work" dist
mkdir -p "$work" dist

echo "== source $name.tar.gz (commit $(git rev-parse --short HEAD))"
git archive --format=tar.gz --prefix="$name/" -o "dist/$name.tar.gz" HEAD
tar -xzf "dist/$name.tar.gz" -C "$work" --no-same-permissions
src=$work/$name

# Whatever the build wrote, its files carry the commit's time, so the
# packages' entries do.
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

echo "== the page"
emcmake cmake -S "$src" -B "$work/web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/web" -j 4 >/dev/null
cp "$work/web/velmodb.html" dist/velmodb.html
page=$work/velmodb.html
cp dist/velmodb.html "$page"
stamp "$src" "$page"

echo "== Windows"
cmake -S "$src" -B "$work/win64" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELMODB_PAGE="$page" >/dev/null
cmake --build "$work/win64" -j 4 >/dev/null
# The ZIP written here: cpack keeps no order of entries, and archivers add
# the files' access and change times. Sorted entries, the commit's time,
# nothing else of the build machine.
cmake --install "$work/win64" --prefix "$work/zip/$name-win64" --strip >/dev/null
python3 - "$work/zip" "$name-win64" "dist/$name-win64.zip" <<'PYTHON'
import os, sys, time, zipfile
root, top, out = sys.argv[1:]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
paths = sorted(os.path.relpath(os.path.join(d, f), root)
               for d, _, files in os.walk(os.path.join(root, top)) for f in files)
with zipfile.ZipFile(out, "w") as archive:
    for path in paths:
        entry = zipfile.ZipInfo(path, when)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so that the modes below hold
        entry.external_attr = (0o100755 if path.endswith(".exe") else 0o100644) << 16
        with open(os.path.join(root, path), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
PYTHON

echo "== Debian"
cmake -S "$src" -B "$work/deb" -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF -DVELMODB_PAGE="$page" >/dev/null
cmake --build "$work/deb" -j 4 >/dev/null
stamp "$work/deb"
(cd "$work/deb" && cpack -G DEB >/dev/null)
deb=$(cd "$work/deb" && ls velmodb_"$version"_*.deb)
cp "$work/deb/$deb" dist/
lintian --fail-on error,warning "dist/$deb"
rm -rf "$work/desktop" && mkdir "$work/desktop"
dpkg-deb -x "dist/$deb" "$work/desktop"
desktop-file-validate "$work/desktop/usr/share/applications/velmodb.desktop"

(cd dist && sha256sum velmodb.html "$name-win64.zip" "$deb" "$name.tar.gz" >SHA256SUMS)
echo "== dist/"
cat dist/SHA256SUMS
