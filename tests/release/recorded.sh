#!/usr/bin/env bash
# Each recorded release rebuilt at the commit that recorded it, in a clone
# of its own: where this machine has the toolchain the release's bill of
# materials records, the rebuild must give the recorded SHA256SUMS. Where
# its Debian packages are of other versions, it says which, and compares
# nothing: a package update fails no later commit.
#
#   tests/release/recorded.sh WORK
#
# WORK (new) receives the clones.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
[ ! -e "$work" ] || { echo "$work exists already"; exit 1; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
cd "$repo"
fail() { echo "FAIL: $*"; exit 1; }
tools() {
  python3 -c 'import json, sys
for p in json.load(open(sys.argv[1]))["packages"]:
    if p["SPDXID"].startswith("SPDXRef-tool-"):
        print(p["name"], p["versionInfo"])' "$1" | LC_ALL=C sort
}
shopt -s nullglob
records=(releases/*.SHA256SUMS)
[ ${#records[@]} -gt 0 ] || { echo "no release is recorded yet"; exit 0; }
for record in "${records[@]}"; do
  version=$(basename "$record" .SHA256SUMS)
  bom=releases/$version.spdx.json
  commit=$(git log --diff-filter=A --format=%H -1 -- "$record")
  [ -n "$commit" ] || fail "$record: no commit adds it (a shallow clone?)"
  if [ -f "$bom" ]; then
    cmp -s <(sha256sum <"$bom" | cut -d' ' -f1) <(sed -n "s/  velmodb-$version.spdx.json\$//p" "$record") ||
      fail "$bom is not the bill of materials $record records"
  else
    echo "$version: no bill of materials recorded, so no toolchain to rebuild it with"
    continue
  fi
  clone="$work/$version"
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "$commit"
  if ! diff <(tools "$bom") <(cd "$clone" && scripts/release.sh --toolchain) >"$work/$version.toolchain"; then
    echo "$version: this machine's toolchain is not the one $version was built with, so its rebuild is not compared:"
    sed -n 's/^< /  recorded:  /p; s/^> /  installed: /p' "$work/$version.toolchain"
    continue
  fi
  (cd "$clone" && scripts/release.sh) >"$work/$version.log" 2>&1 || { cat "$work/$version.log"; fail "$version's rebuild"; }
  cmp "$clone/dist/SHA256SUMS" "$record" || fail "$version rebuilt at ${commit:0:12} gives other sums than $record"
  echo "$version rebuilt at ${commit:0:12} with its toolchain: the recorded SHA256SUMS"
done
