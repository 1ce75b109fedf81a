#!/usr/bin/env bash
# What a plain build calls itself, in a git checkout of this tree made to
# stand at each step of a release, and in a tarball: a release only where
# its tree is the release's, otherwise the snapshot release.sh would make.
#
#   tests/release/version_test.sh SOURCE WORK
set -euo pipefail
source_dir=$1
work=$2
command -v git >/dev/null || { echo "skipped: git is not installed (package git)"; exit 77; }
rm -rf "$work"
repo="$work/checkout é"
mkdir -p "$repo"
(cd "$source_dir" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$repo"
cd "$repo"
base=$(sed -n 's/^project(VelmoDB VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
printf '# Changelog\n\n## [Unreleased]\n\n## [%s] - 2027-01-02\n\n### Added\n- All of it.\n' "$base" >CHANGELOG.md
rm -rf releases
git init -q
git config user.name "Version test"
git config user.email "version-test@example.org"
commit() { git add -A && GIT_COMMITTER_DATE="$1T23:30:00-02:00" git commit -qm "$2"; }
day() { TZ=UTC git log -1 --format=%cd --date=format-local:%Y-%m-%d; }
snapshot() { echo "$base+snapshot.$(day | tr -d -).$(git rev-parse HEAD | cut -c1-12)"; }
fail() { echo "FAIL: $*"; exit 1; }
# Configured as a person builds it; the version in --version and in a man page.
expect() {
  local want=$1 date=$2 what=$3
  if [ "${4:-}" = rebuild ]; then
    # The build made before: building again must see the commit or the edit.
    make -C "$work/build" cmake_check_build_system >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "$what: build"; }
  else
    rm -rf "$work/build"
    cmake -G "Unix Makefiles" -S "$PWD" -B "$work/build" -DVELMODB_TESTS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "$what: configure"; }
  fi
  local shown
  shown=$(sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' "$work/build/generated/cli/version.h")
  [ "$shown" = "$want" ] || fail "$what: --version says $shown, not $want"
  head -n 1 "$work/build/man/VelmoDB.1" | grep -qxF ".TH VELMODB 1 \"$date\" \"VelmoDB $want\" \"User Commands\"" ||
    fail "$what: the man page says $(head -n 1 "$work/build/man/VelmoDB.1")"
  echo "ok: $what: $want"
}

export TZ=Pacific/Auckland  # the build's own zone does not enter the version's date: the commit's, in UTC
commit 2027-01-02 "Release $base"
expect "$base" 2027-01-02 "the release's commit"
tag_at=$(git rev-parse HEAD)

echo "a line" >>README.md
expect "$(snapshot)+dirty" 2027-01-03 "an edit not committed" rebuild
git checkout -q README.md
expect "$base" 2027-01-02 "the edit undone" rebuild

mkdir releases && echo "sums" >"releases/$base.SHA256SUMS"
commit 2027-01-03 "Release $base: its SHA256SUMS"
expect "$base" 2027-01-02 "the record's commit"

echo "a line" >>README.md
commit 2027-01-04 "README: a line"
expect "$(snapshot)" 2027-01-05 "a later commit with nothing under [Unreleased]" rebuild

# Before any record, a tag alone tells the release's tree.
git rm -rq releases && git commit -qm "No record"
expect "$base" 2027-01-02 "no record, no tag: the changelog alone"
git tag -a "v$base" -m "VelmoDB $base" "$tag_at"
expect "$(snapshot)" "$(day)" "a tree other than the tag's"

# A tarball's VERSION names what it is, even unpacked inside a checkout.
tarball="$repo/build-release/velmodb-$base"
mkdir -p "$tarball"
git archive HEAD | tar -xf - -C "$tarball"
printf '%s\n%s\n' "$base+snapshot.20270104.0123456789ab" 2027-01-04 >"$tarball/VERSION"
cd "$tarball"
expect "$base+snapshot.20270104.0123456789ab" 2027-01-04 "a tarball's VERSION"
