#!/usr/bin/env python3
"""cmake/plaintext.py on small documents: each case's Markdown, written
out, must give exactly its text (CR LF line ends).

    python3 tests/release/plaintext_test.py"""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "plaintext.py")

CASES = [
    ("bold broken across a line",
     "and **Start\nafresh** keep what they replace: **Bring back what was replaced** (or\n",
     "and Start\nafresh keep what they replace: Bring back what was replaced (or\n"),
    ("a link broken across a line, and code",
     "see [the\nguide](https://example.org/g) and `make\ntest`\n",
     "see the\nguide (https://example.org/g) and make\ntest\n"),
    ("no pair across paragraphs, blocks or headings",
     "a **b\n\nc** d\n# **T**\n```\n**f**\n```\n| **g** |\n",
     "a **b\n\nc** d\nT\n=\n    **f**\ng\n-\n"),
]

failed = 0
with tempfile.TemporaryDirectory() as work:
    for name, markdown, text in CASES:
        source, target = os.path.join(work, "in.md"), os.path.join(work, "out.txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(markdown)
        subprocess.run([sys.executable, SCRIPT, source, target], check=True)
        with open(target, "rb") as f:
            got = f.read()
        want = text.replace("\n", "\r\n").encode()
        if got != want:
            failed += 1
            print(f"FAIL {name}:\n  want {want!r}\n  got  {got!r}")
        else:
            print(f"ok   {name}")
sys.exit(1 if failed else 0)
