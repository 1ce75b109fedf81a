#!/usr/bin/env python3
"""Writes a Markdown document as plain text a Windows user reads in any
editor: headings underlined, code blocks indented, tables aligned, links
as their text (and address, where it leads elsewhere), images left out,
CR LF line ends.

    python3 cmake/plaintext.py IN.md OUT.txt
"""
import os
import re
import sys

LINK = re.compile(r"\[([^\]]*)\]\(([^)\s]*)\)")


def inline(text):
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", "", text)
    text = LINK.sub(lambda m: m.group(1) if m.group(2).startswith("#") else f"{m.group(1)} ({m.group(2)})", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.replace("\\|", "|")


def special(line):
    """Whether the line opens a block of its own: a fence, a table, a heading or an image."""
    return bool(re.match(r"^\s*```", line) or line.lstrip().startswith("|") or re.match(r"^#+\s", line)
                or re.fullmatch(r"\s*!\[[^\]]*\]\([^)]*\)\s*", line))


def table(rows):
    cells = [[inline(c.strip()) for c in re.split(r"(?<!\\)\|", row.strip().strip("|"))] for row in rows]
    body = [r for r in cells if not all(re.fullmatch(r":?-+:?", c) for c in r)]
    widths = [max(len(r[i]) if i < len(r) else 0 for r in body) for i in range(max(map(len, body)))]
    out = []
    for n, r in enumerate(body):
        out.append("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        if n == 0:
            out.append("  ".join("-" * w for w in widths))
    return out


def main():
    source, target = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^(\s*)```", line)
        if fence:
            i += 1
            while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
                out.append(("    " + lines[i][len(fence.group(1)):]).rstrip())
                i += 1
            i += 1
            continue
        if line.lstrip().startswith("|"):
            rows = []
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                rows.append(lines[i])
                i += 1
            out.extend(table(rows))
            continue
        heading = re.match(r"^(#+)\s+(.*)$", line)
        if heading:
            title = inline(heading.group(2))
            out.append(title)
            if len(heading.group(1)) <= 2:
                out.append(("=" if len(heading.group(1)) == 1 else "-") * len(title))
        elif re.fullmatch(r"\s*!\[[^\]]*\]\([^)]*\)\s*", line):
            if out and out[-1] == "" and i + 1 < len(lines) and lines[i + 1] == "":
                i += 1  # the image's paragraph goes with it
        elif not line.strip():
            out.append("")
        else:
            # A paragraph at once, as emphasis and links may span its lines.
            start = i
            while i + 1 < len(lines) and lines[i + 1].strip() and not special(lines[i + 1]):
                i += 1
            out.extend(part.rstrip() for part in inline("\n".join(lines[start:i + 1])).split("\n"))
        i += 1
    text = "\n".join(out).strip("\n") + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
