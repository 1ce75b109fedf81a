#!/usr/bin/env bash
# Cuts a release at the checked-out commit, in the README's steps:
#
#   scripts/cut.sh VERSION YYYY-MM-DD
#
# 1. the version in CMakeLists.txt, the entries under [Unreleased] in
#    CHANGELOG.md moved under "## [VERSION] - YYYY-MM-DD", the README's
#    download table naming VERSION's files, and the copyright of LICENSE
#    and .reuse/dep5 reaching the release's year; committed as
#    "Release VERSION";
# 2. scripts/release.sh, which builds dist/ and records
#    releases/VERSION.SHA256SUMS and releases/VERSION.spdx.json; committed;
# 3. the tag vVERSION (annotated) at that commit.
#
# It refuses a tree with changes, a version recorded or tagged already, and
# an [Unreleased] section that lists nothing. Nothing is pushed.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "cut: $*" >&2; exit 1; }
[ $# = 2 ] || fail "usage: scripts/cut.sh VERSION YYYY-MM-DD"
version=$1
day=$2
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$version is not MAJOR.MINOR.PATCH"
[[ $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && date -u -d "$day" >/dev/null 2>&1 || fail "$day is not a date YYYY-MM-DD"
if ! git diff --quiet HEAD -- || [ -n "$(git ls-files --others --exclude-standard)" ]; then
  fail "the tree has changes that are not committed"
fi
[ ! -e "releases/$version.SHA256SUMS" ] || fail "$version is recorded already"
! git rev-parse -q --verify "refs/tags/v$version" >/dev/null || fail "the tag v$version exists already"
grep -q "^## \[$version\] - " CHANGELOG.md && fail "CHANGELOG.md dates $version already"
[ -n "$(awk '/^## \[Unreleased\]/ {on = 1; next} /^## / {on = 0} on && NF' CHANGELOG.md)" ] ||
  fail "CHANGELOG.md lists nothing under [Unreleased]: nothing to release"

echo "== Release $version, $day"
sed -i "s/^project(VelmoDB VERSION [^ ]* /project(VelmoDB VERSION $version /" CMakeLists.txt
sed -i "s/^## \[Unreleased\]\$/## [Unreleased]\n\n## [$version] - $day/" CHANGELOG.md
# The download table, the checksum commands beside it, and the snapshot's
# example name the release.
sed -i -E "s/velmodb-[0-9]+\.[0-9]+\.[0-9]+-win64\.zip/velmodb-$version-win64.zip/g;
  s/velmodb_[0-9]+\.[0-9]+\.[0-9]+_amd64\.deb/velmodb_${version}_amd64.deb/g;
  s/velmodb-[0-9]+\.[0-9]+\.[0-9]+\.(tar\.gz|spdx\.json)/velmodb-$version.\1/g;
  s/[0-9]+\.[0-9]+\.[0-9]+[~+]snapshot\.DATE\.COMMIT/$version+snapshot.DATE.COMMIT/g" README.md
year=${day%%-*}
first=$(sed -n 's/^Copyright (c) \([0-9]*\).* The VelmoDB developers$/\1/p' LICENSE)
years=$first
[ "$first" = "$year" ] || years=$first-$year
sed -i -E "s/^Copyright \(c\) [0-9-]+ The VelmoDB developers\$/Copyright (c) $years The VelmoDB developers/" LICENSE
sed -i -E "s/^Copyright: [0-9-]+ The VelmoDB developers\$/Copyright: $years The VelmoDB developers/" .reuse/dep5
git commit -qam "Release $version"

scripts/release.sh
git add "releases/$version.SHA256SUMS" "releases/$version.spdx.json"
git commit -qm "Release $version: its SHA256SUMS and bill of materials"
git tag -a "v$version" -m "VelmoDB $version"
echo "cut: $version is released at $(git rev-parse --short=12 HEAD), tagged v$version"
