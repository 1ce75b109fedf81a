#!/usr/bin/env bash
# The release's promises, each tried in a clone of this commit:
#
# - a clone under a folder whose name has non-ASCII letters and a space, in
#   a caller's environment of other build flags, locale, time zone and
#   generator, makes the same bytes as DIST (another clone's release);
# - a missing tool stops the run before any work, naming its package, and
#   leaves dist/ as it was;
# - --version refuses what the run refuses;
# - released by scripts/cut.sh, the files take the release's names, the run
#   records their sums and bill of materials, the record's commit is
#   tagged, and the same release at that commit makes the same bytes;
# - the recorded release rebuilt (tests/release/recorded.sh) gives the
#   recorded sums with its toolchain, and with another says so and passes;
# - a shipped file changed under the released version is refused at once,
#   saying what to do, with dist/ as it was, by the record or, with none,
#   by the tag; with an entry under [Unreleased] it is a snapshot that
#   sorts after the release.
#
#   tests/release/run.sh DIST WORK
#
# WORK (new) receives the clone.
set -euo pipefail
dist=$(cd "$1" && pwd)
work=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
[ ! -e "$work" ] || { echo "$work exists already"; exit 1; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
clone="$work/Rätsel und Wörter/velmodb"
mkdir -p "$(dirname "$clone")"
git clone -q "$repo" "$clone"
cd "$clone"
git config user.name "Release test"
git config user.email "release-test@example.org"
fail() { echo "FAIL: $*"; exit 1; }
sums() { (cd dist && sha256sum -- *); }

echo "== a folder of non-ASCII letters and a space, and a caller's flags"
caller_tmp="$work/tmp Ä"
mkdir "$caller_tmp"
CFLAGS=-O0 CXXFLAGS=-g CPPFLAGS=-DVELMO_CALLER LDFLAGS=-Wl,--as-needed LANG=de_DE.UTF-8 LC_ALL= TZ=Pacific/Auckland \
  CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=Debug MAKEFLAGS=-j1 TMPDIR="$caller_tmp" \
  scripts/release.sh >"$work/hostile.log" 2>&1 || { cat "$work/hostile.log"; fail "the release failed under $clone"; }
diff "$dist/SHA256SUMS" dist/SHA256SUMS || fail "other bytes under $clone"
# Nor a word of an error the build let pass, nor a file left behind.
! grep -n 'Error\|error:' "$work/hostile.log" || fail "errors in the release's output"
[ -z "$(ls -A "$caller_tmp")" ] || { ls -A "$caller_tmp"; fail "files left in the caller's TMPDIR"; }
echo "the same SHA256SUMS"

echo "== the package's changelog and copyright"
deb=$(ls dist/velmodb_*_amd64.deb)
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
top=$(zcat "$work/deb/usr/share/doc/velmodb/changelog.gz" | head -n 1)
[ "$top" = "velmodb ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] || fail "the changelog tops with $top"
# Every pattern matches a file of the package, and every licence named has
# its paragraph.
python3 - "$work/deb" <<'PYTHON' || fail "the copyright file"
import fnmatch, os, re, sys
root = sys.argv[1]
paths = [os.path.relpath(os.path.join(d, f), root) for d, _, files in os.walk(root) for f in files]
with open(os.path.join(root, "usr/share/doc/velmodb/copyright"), encoding="utf-8") as f:
    stanzas = [dict(re.findall(r"^([A-Za-z-]+):((?:.*)(?:\n[ \t].*)*)", s, re.M)) for s in f.read().split("\n\n")]
used, defined, bad = set(), set(), []
for stanza in stanzas[1:]:
    licence = stanza["License"].split("\n")[0].strip()
    if "Files" in stanza:
        used.update(re.split(r" and | or ", licence))
        bad += [p for p in stanza["Files"].split() if not any(fnmatch.fnmatchcase(q, p) for q in paths)]
    else:
        defined.add(licence)
bad += sorted(f"License {n}" for n in used - defined)
if bad:
    print("\n".join(bad))
sys.exit(1 if bad else 0)
PYTHON
echo "the changelog tops with $top; the copyright's patterns and licences hold"

echo "== a tool missing"
before=$(sums)
rm -rf build-release
tools="$work/tools"
mkdir "$tools"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for tool in "$dir"/*; do
    name=${tool##*/}
    [ -e "$tools/$name" ] || ln -s "$tool" "$tools/$name"
  done
done
# Each hidden in turn: one the packages need late, and the page's compilers,
# which emcmake finds on its own.
while read -r missing package; do
  hidden=$(readlink "$tools/$missing")
  rm "$tools/$missing"
  if PATH=$tools scripts/release.sh >"$work/missing.log" 2>&1; then fail "a release without $missing succeeded"; fi
  [ "$(cat "$work/missing.log")" = "release: $missing is not installed (package $package)" ] ||
    { cat "$work/missing.log"; fail "not the one line naming $missing's package"; }
  [ ! -e build-release ] || fail "work began without $missing"
  [ "$(sums)" = "$before" ] || fail "dist/ changed"
  ln -s "$hidden" "$tools/$missing"
done <<'MISSING'
file file
emcc emscripten
em++ emscripten
MISSING
echo "stopped before any work, dist/ as it was"

echo "== released"
utc_day() { date -u -d "@$(git log -1 --format=%ct)" +%Y-%m-%d; }
base=$(sed -n 's/^project(VelmoDB VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
if [ "$(scripts/release.sh --version)" = "release $base" ]; then
  # This commit is a release: the first run above matched its record.
  echo "this commit is release $base, and made its recorded bytes"
else
  # Released as the lead does it: the entries under [Unreleased] move under
  # the version's dated heading (a version released already is raised).
  if grep -q "^## \[$base\] - " CHANGELOG.md; then
    base=${base%.*}.$((${base##*.} + 1))
    sed -i "s/^project(VelmoDB VERSION [^ ]* /project(VelmoDB VERSION $base /" CMakeLists.txt
  fi
  if [ -z "$(awk '/^## \[Unreleased\]/ {on = 1; next} /^## / {on = 0} on && NF' CHANGELOG.md)" ]; then
    sed -i "s/^## \[Unreleased\]\$/## [Unreleased]\n\n### Changed\n- A release test./" CHANGELOG.md
  fi
  git diff --quiet || git commit -qam "CHANGELOG: what $base brings"
  # Cut by the README's steps.
  scripts/cut.sh "$base" "$(date -u +%Y-%m-%d)" >"$work/release.log" 2>&1 || { cat "$work/release.log"; fail "the cut failed"; }
  [ "$(git log -1 --format=%s HEAD~)" = "Release $base" ] || fail "no release commit"
  [ "$(git rev-parse "v$base^{commit}")" = "$(git rev-parse HEAD)" ] || fail "v$base does not tag the record's commit"
  [ "$(scripts/release.sh --version)" = "release $base" ] || fail "not a release of $base"
  grep -qF "| \`velmodb-$base-win64.zip\` |" README.md || fail "the README's table does not name $base"
  names=$(sed 's/^[0-9a-f]*  //' dist/SHA256SUMS)
  [ "$names" = "velmodb.html
velmodb-$base-win64.zip
velmodb_${base}_amd64.deb
velmodb-$base.tar.gz
velmodb-$base.spdx.json" ] || fail "the release's names are $names"
  cmp dist/SHA256SUMS "releases/$base.SHA256SUMS" || fail "the sums are not recorded"
  grep -qF "commit releases/$base.SHA256SUMS" "$work/release.log" || fail "no word of the record to commit"
  cmp "releases/$base.spdx.json" "dist/velmodb-$base.spdx.json" || fail "the bill of materials is not recorded"
  recorded=$(sums)
  scripts/release.sh >"$work/again.log" 2>&1 || { cat "$work/again.log"; fail "the release at its record failed"; }
  [ "$(sums)" = "$recorded" ] || fail "the record's commit changed the release's bytes"
  echo "released as recorded, and the same at the record's commit"

  echo "== the recorded release rebuilt, with its toolchain and with another"
  tests/release/recorded.sh "$work/recorded" >"$work/recorded.log" 2>&1 || { cat "$work/recorded.log"; fail "the rebuild check"; }
  grep -qx "$base rebuilt at $(git rev-parse HEAD | cut -c1-12) with its toolchain: the recorded SHA256SUMS" "$work/recorded.log" ||
    { cat "$work/recorded.log"; fail "the recorded release was not rebuilt"; }
  # As if Debian had updated cmake since: said, and nothing compared.
  older="$work/older/velmodb"
  git clone -q "$clone" "$older"
  git -C "$older" config user.name "Release test"
  git -C "$older" config user.email "release-test@example.org"
  (cd "$older" && python3 - "releases/$base.spdx.json" <<'PYTHON'
import json, sys
doc = json.load(open(sys.argv[1]))
for p in doc["packages"]:
    if p["SPDXID"] == "SPDXRef-tool-cmake":
        p["versionInfo"] = "3.0.0-1"
json.dump(doc, open(sys.argv[1], "w"), indent=2)
PYTHON
  sed -i "s/^[0-9a-f]*  velmodb-$base.spdx.json\$/$(sha256sum <"releases/$base.spdx.json" | cut -d' ' -f1)  velmodb-$base.spdx.json/" \
    "releases/$base.SHA256SUMS" && git commit -q --amend -a --no-edit &&
    tests/release/recorded.sh "$work/older-recorded") >"$work/older.log" 2>&1 || { cat "$work/older.log"; fail "a newer toolchain failed the check"; }
  grep -qxF "  recorded:  cmake 3.0.0-1" "$work/older.log" || { cat "$work/older.log"; fail "the toolchain's difference not said"; }
  ! grep -q "^$base rebuilt at" "$work/older.log" || fail "rebuilt with another toolchain"
  echo "rebuilt with its toolchain to the recorded sums; with another, said so and not compared"
fi
released=$(sums)
released_at=$(git rev-parse HEAD)

echo "== a shipped file changed under the released version"
sed -i '1a .\\" a changed line' man/VelmoDump.1.in
git commit -qam "VelmoDump's man page: a changed line"
refusal="release: this tree is not the one released as $base (releases/$base.SHA256SUMS records other bytes). List its changes under [Unreleased] in CHANGELOG.md to make a snapshot"
if scripts/release.sh --version >"$work/refused.log" 2>&1; then fail "--version names $base for a changed tree"; fi
grep -qF "$refusal" "$work/refused.log" || { cat "$work/refused.log"; fail "--version does not say it is refused"; }
if scripts/release.sh >"$work/refused.log" 2>&1; then fail "a changed tree released as $base"; fi
grep -qF "$refusal" "$work/refused.log" || { cat "$work/refused.log"; fail "not refused as it should be"; }
[ ! -e build-release/web ] || fail "the refused release was built"
[ "$(sums)" = "$released" ] || fail "dist/ changed"
# Where no record tells, the release's tag refuses another tree.
git rev-parse -q --verify "refs/tags/v$base" >/dev/null || git tag -a "v$base" -m "VelmoDB $base" "$released_at"
git rm -q "releases/$base.SHA256SUMS" && git commit -qm "No record"
if scripts/release.sh --version >"$work/tagged.log" 2>&1; then fail "--version names $base for a tree its tag does not name"; fi
grep -qF "release: the tag v$base points at ${released_at:0:12}, whose tree is not this commit's" "$work/tagged.log" ||
  { cat "$work/tagged.log"; fail "not refused by the tag"; }
git reset -q --hard HEAD~
sed -i "s/^## \[Unreleased\]\$/## [Unreleased]\n\n### Changed\n- VelmoDump's man page./" CHANGELOG.md
git commit -qam "CHANGELOG: VelmoDump's man page"
commit=$(git rev-parse HEAD)
day=$(utc_day)
[ "$(scripts/release.sh --version)" = "snapshot $base+snapshot.${day//-/}.${commit:0:12}" ] ||
  fail "not the snapshot after $base"
echo "refused at once, by the record or the tag, dist/ as it was; a snapshot once listed"
