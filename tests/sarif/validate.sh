#!/usr/bin/env bash
# VelmoCheck's SARIF log validated by the SARIF Multitool, from the npm
# registry as package-lock.json beside this script pins it.
#   tests/sarif/validate.sh SOURCE_DIR WORK_DIR VELMOCHECK
# Exits 77 (skipped) only where npm is missing; a failed install fails.
set -euo pipefail
src=$1 work=$2 check=$3
command -v npm >/dev/null || { echo "npm is missing: the SARIF Multitool cannot be had"; exit 77; }
tool=$work/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [ ! -f "$tool" ]; then
  mkdir -p "$work" && cp "$src/tests/sarif/package.json" "$src/tests/sarif/package-lock.json" "$work/"
  npm ci --prefix "$work" --no-audit --no-fund --ignore-scripts >/dev/null
fi
# Its install script, left out with the others, only makes it executable.
chmod u+x "$tool"

cases=$(mktemp -d)
trap 'rm -rf "$cases"' EXIT
cd "$cases"
# Errors with fixes and without, warnings with and without a column, a
# fix at the end of the file, a name to percent-encode, and standard input.
printf '\357\273\2771**************\n2**Morning*Tea*\n3*On The Porch!\n4************* \n5Caf\303\251\n1**************2**Morning*Tea*\n3*On The Porch!\n\302\2404**************\n5Daily Ritual\n1**************\n2**Morning*Te\t*\n3*On The Porch!\n4**************\n5Daily' > 'a pack.vdb'
printf 'l**************\n2**Morning*Tea*\n3*On The Porch\n4**************\n5Daily Ritual\n' > other.vdb
status=0
"$check" --format=sarif 'a pack.vdb' other.vdb - < other.vdb > log.sarif 2>/dev/null || status=$?
[ "$status" = 1 ] || { echo "VelmoCheck exited with $status, not 1"; exit 1; }
"$tool" validate log.sarif -o checked.sarif >/dev/null
# The validator's findings: none but SARIF2005 (no informationUri: the
# project has no web address), which also shows that it read the log.
/usr/bin/python3 - <<'PY'
import json, sys
log = json.load(open("log.sarif"))
found = json.load(open("checked.sarif"))["runs"][0].get("results", [])
rules = sorted({r["ruleId"] for r in found})
results = log["runs"][0]["results"]
fixes = sum(len(r.get("fixes", [])) for r in results)
print(f"{len(results)} results, {fixes} with fixes; the validator finds {rules or 'nothing'}")
if rules != ["SARIF2005"]:
    for r in found:
        print(r.get("level"), r["ruleId"], r["message"].get("arguments"))
    sys.exit(1)
if fixes < 5 or len(results) < 10:
    sys.exit("the log lacks the results or fixes the sources give")
PY
