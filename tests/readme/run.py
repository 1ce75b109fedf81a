#!/usr/bin/env python3
"""Runs every command of README.md as written, in order, in a fresh clone.

    tests/readme/run.py DIR

DIR (new) receives the clone; its own files stay there for a look
afterwards. The README's fenced blocks are taken in order:

- a `sh` block runs in the clone, under bash -euo pipefail, answering yes
  where a command asks;
- a block whose first line is `// NAME` is written as the file NAME in
  DIR/examples, for the examples that follow;
- in a `console` block, each line starting with `$ ` is a command, run in
  DIR/examples with the quick start's programs (the clone's build/) first
  on PATH; the lines after it, up to the next command, are exactly what it
  must print, standard output and standard error together.

Other blocks (Windows commands, samples of the format) are not run. The
commands install and remove the programs and the package, so this runs as
root on a machine made for it, as CI's is.
"""
import os
import re
import subprocess
import sys
import time

FENCE = re.compile(r"^(\s*)```(\S*)\s*$")


def blocks(text):
    """(line number, info string, lines) of each fenced block, indent removed."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, info = opening.group(1), opening.group(2)
        start = i + 1
        i += 1
        body = []
        while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip())
            i += 1
        i += 1
        yield start, info, body


def fail(line, what):
    print(f"FAIL: README.md:{line}: {what}", flush=True)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tests/readme/run.py DIR")
    if os.geteuid() != 0:
        print("skipped: the README's commands install system-wide; run as root on a machine made for it")
        sys.exit(77)
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    work = os.path.abspath(sys.argv[1])
    if os.path.exists(work):
        sys.exit(f"{work} exists already")
    clone = os.path.join(work, "velmodb")
    examples = os.path.join(work, "examples")
    os.makedirs(examples)
    subprocess.run(["git", "clone", "--quiet", repo, clone], check=True)
    with open(os.path.join(clone, "README.md"), encoding="utf-8") as f:
        readme = f.read()

    env = dict(os.environ, PATH=os.path.join(clone, "build") + os.pathsep + os.environ["PATH"])
    ran = 0
    for line, info, body in blocks(readme):
        named = re.match(r"^// ([\w.-]+)$", body[0]) if body else None
        if info == "sh":
            script = "\n".join(body)
            print(f"== README.md:{line}: {body[0]}", flush=True)
            started = time.monotonic()
            # A person answers yes where a command asks (apt-get remove).
            status = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=clone,
                                    input=b"y\n" * 100).returncode
            if status != 0:
                fail(line, f"exit status {status}")
            print(f"   ({time.monotonic() - started:.0f} s)", flush=True)
            ran += 1
        elif named:
            with open(os.path.join(examples, named.group(1)), "w", encoding="utf-8") as f:
                f.write("\n".join(body) + "\n")
        elif info == "console":
            commands = []
            for number, text in enumerate(body, line + 1):
                if text.startswith("$ "):
                    commands.append((number, text[2:], []))
                elif commands:
                    commands[-1][2].append(text)
                else:
                    fail(number, "output before any command")
            for number, command, expected in commands:
                print(f"== README.md:{number}: $ {command}", flush=True)
                run = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=examples, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                shown = run.stdout.decode("utf-8", "replace")
                want = "".join(text + "\n" for text in expected)
                if shown != want:
                    fail(number, f"printed\n{shown}instead of\n{want}")
                ran += 1
    if ran == 0:
        fail(1, "no command found")
    print(f"ok: {ran} commands of README.md ran as written")


if __name__ == "__main__":
    main()
