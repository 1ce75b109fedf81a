#!/usr/bin/env bash
# What a person reads in a Windows console, read back from its screen
# buffer by console_probe.exe: names and sources as typed on code pages 850
# and 1252, the same bytes as ever to a file, and a dropped file's console
# held until a key is pressed. Run by run.sh, under its Wine server.
#
#   tests/windows/console.sh BUILD_DIR PROBE_EXE RUNNER...
set -euo pipefail
build=$1 probe=$2
shift 2
runner=("$@")
export NO_COLOR=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Zoë"
cd "$work/Zoë"
failed=0

# A console's text against what it must be: `expect NAME EXPECTED ACTUAL`.
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
    failed=1
  fi
}

show() {
  local cp=$1 out=$2 program=$3
  shift 3
  "${runner[@]}" "$probe" show "$cp" "$out" "$build/$program.exe" "$@" | tr -d '\r'
}

to1252() { iconv -f UTF-8 -t WINDOWS-1252; }

# A pack whose description and puzzle hold letters beyond ASCII, among
# them those where Windows-1252 is not Latin-1 (œ, ’).
printf '1**************\n2**Été*à*Noël**\n3**************\n4**************\n5Cœurs\n' | to1252 >"fêtes.vdb"
# Windows takes the description as characters, and stores them in Windows-1252.
"${runner[@]}" "$build/VelmoDB.exe" "fêtes.vdb" "fêtes.pdb" "Énigmes d’été" >/dev/null

dump='// VelmoDump of "Énigmes d’été": 1 puzzles

// Puzzle 1
1**************
2**Été*à*noël**
3**************
4**************
5Cœurs'
for cp in 850 1252; do
  expect "VelmoDump's source on code page $cp" "$dump
exit 0" "$(show "$cp" - VelmoDump "fêtes.pdb")"
  expect "VelmoDump's message on code page $cp" "ERROR:  Unable to open faute é.pdb!

exit 2" "$(show "$cp" - VelmoDump "faute é.pdb")"
done

# Redirected, the source keeps its bytes, while its messages go to the console.
show 850 dumped.txt VelmoDump "fêtes.pdb" >/dev/null
"${runner[@]}" "$build/VelmoDump.exe" "fêtes.pdb" >piped.txt
if ! cmp -s dumped.txt piped.txt || [ "$(tr -d '\r' <dumped.txt | iconv -f WINDOWS-1252 -t UTF-8)" != "$dump" ]; then
  echo "FAIL: VelmoDump's source to a file is not its bytes as ever"
  failed=1
fi

expect "VelmoDB's message" "$("${runner[@]}" "$build/VelmoDB.exe" | tr -d '\r' | head -n 12)

ERROR:  Unable to open Zoë/pas là.vdb!

exit 2" "$(show 850 - VelmoDB "Zoë/pas là.vdb" x.pdb Fêtes)"

# A UTF-8 name before a Windows-1252 line, the line shown with its caret.
printf '1**************\n2**Été*à*Noël***\n' | to1252 >"ligne é.vdb"
expect "VelmoCheck's diagnostic" "ligne é.vdb:2:16: error: row 2 has 15 cells; a row needs exactly 14
     2 | 2**Été*à*Noël***
       |                ^
1 error and 0 warnings.
exit 1" "$(show 850 - VelmoCheck "ligne é.vdb")"

# Phrases in UTF-8 in, source in Windows-1252 out, both as typed.
printf 'Cœurs | Noël à la plage\nCœurs | Ångström ☃\n' >"phrases é.txt"
expect "VelmoLayout's source and diagnostic" "// phrases \\xC3\\xA9.txt:1: Noël à la plage
1**************
2****noël*à****
3***la*plage***
4**************
5Cœurs
phrases é.txt:2: error: '☃' (U+2603) in the phrase at column 21 has no cell on the handheld, which shows Windows-1252 characters only
exit 1" "$(show 850 - VelmoLayout "phrases é.txt")"

# Dropped on the program, a file leaves its window open until a key.
drop=$("${runner[@]}" "$probe" drop dropped.pdb "$build/VelmoDB.exe" "fêtes.vdb" dropped.pdb Fêtes | tr -d '\r') || failed=1
expect "a drop's last lines" "- 179 total bytes.

Press a key to close this window.
exit 0" "$(printf '%s\n' "$drop" | tail -n 4)"

[ "$failed" -eq 0 ] || exit 1
echo "console: every text as typed"
