#!/usr/bin/env bash
# Renders each man page and fails on any warning.
set -euo pipefail
command -v groff >/dev/null || { echo "groff is not installed: skipped"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: $page"
    echo "$warnings"
    status=1
  else
    echo "ok: $page renders without a warning"
  fi
done
exit $status
