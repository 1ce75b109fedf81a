#!/usr/bin/env bash
# Renders each man page and fails on any warning, or on an escape or quote
# doubled by mistake (the programs write \x09 and \\, never \\x09).
set -euo pipefail
command -v groff >/dev/null || { echo "groff is not installed: skipped"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  doubled=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | grep -nF -e '\\x' -e '\\\\\\' -e '””' -e '““' || true)
  if [ -n "$warnings" ] || [ -n "$doubled" ]; then
    echo "FAIL: $page"
    echo "$warnings$doubled"
    status=1
  else
    echo "ok: $page renders without a warning"
  fi
done
exit $status
