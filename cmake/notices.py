#!/usr/bin/env python3
"""The notices of the code of others in what is built, derived from the link.

Each program is linked with a map (-Wl,-Map, or wasm-ld's --print-map),
which names every object and archive member linked into it. Whatever did
not come from this build is looked up in cmake/notices/COMPONENT.txt, whose
Links: patterns name the objects and archive members that component
supplies; a piece that no component claims stops the build, so nothing is
shipped without its notice.

    notices.py map OUT LINK-COMMAND...           runs a link, its printed map kept in OUT
    notices.py linked OUT [--glue] MAP...        what is linked in: "COMPONENT<TAB>FILE" lines
    notices.py text OUT KIND LINKED [--page HTML] the notices as text (KIND: windows, page)
    notices.py page OUT LINKED BUNDLED_HTML       the page with its notices in a comment
    notices.py debian OUT LINKED LICENSE CONTACT [--page HTML]   the copyright file
    notices.py components HTML                    the components a built page names

Each component file holds Name:, Links:, SPDX:, Copyright: and Debian: (its
licence's short name in the copyright file) lines, a blank line, and the
notice as it is shipped.
"""
import fnmatch
import os
import re
import sys
import textwrap

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notices")
# The order the notices are given in.
ORDER = ["glibc-startup", "gcc-runtime", "mingw-w64-runtime", "gdtoa", "mingw-printf", "winpthreads",
         "emscripten-runtime", "musl", "dlmalloc", "llvm-runtime"]
GLUE = "emscripten-glue"  # the JavaScript Emscripten writes around the module
HEADERS = {
    "windows": ("Notices of the code built into VelmoDB's Windows programs",
                "VelmoDB.exe, VelmoDump.exe, VelmoCheck.exe and VelmoLayout.exe are built\n"
                "with mingw-w64 and GCC, which link parts of their runtime libraries into\n"
                "each program, so that it needs no DLL beyond Windows' own. Those parts\n"
                "keep their own licences, given here."),
    "page": ("Notices of the code built into velmodb.html",
             "The page is VelmoDB's C++ code compiled to WebAssembly by Emscripten,\n"
             "which builds its JavaScript runtime and parts of its C and C++ libraries\n"
             "into the page. Those parts keep their own licences, given here."),
}
LINKED_IN = "Linked in: "


def component(ident):
    with open(os.path.join(HERE, ident + ".txt"), encoding="utf-8") as f:
        head, notice = f.read().split("\n\n", 1)
    fields = dict(line.split(": ", 1) for line in head.split("\n"))
    fields["Links"] = fields["Links"].split()
    fields["notice"] = notice
    return fields


def inputs(text):
    """(archive or object path, member or None) of every piece a map names."""
    found = set()
    for archive, member in re.findall(r"(\S+?\.a)\(([^()\s]+)\)", text):
        found.add((archive, member))
    # GNU ld names the objects it loads; wasm-ld each object before its symbol.
    for path in re.findall(r"^LOAD (\S+\.o(?:bj)?)$", text, re.M) + re.findall(r"\s(\S+\.o):\(", text):
        if not path.endswith(")"):
            found.add((path, None))
    return found


def ours(path):
    # Relative paths are this build's; LTO's partitions are this build's code
    # compiled again, in a temporary folder (GCC's, or LLVM's gold plugin's).
    name = os.path.basename(path)
    return not path.startswith("/") or name.endswith(".ltrans.o") or name.startswith("lto-llvm-") or path.startswith("<")


def linked(maps, glue):
    components = {ident: component(ident) for ident in ORDER}
    claimed, unclaimed = set(), []
    pieces = set()
    for path in maps:
        with open(path, encoding="utf-8", errors="replace") as f:
            pieces |= {(os.path.normpath(p), m, path) for p, m in inputs(f.read()) if not ours(p)}
    if glue:
        pieces.add((GLUE, None, ""))
    for piece, member, where in sorted(pieces):
        name = os.path.basename(piece) + (f"({member})" if member else "")
        owners = [ident for ident, c in components.items() if any(fnmatch.fnmatchcase(name, p) for p in c["Links"])]
        if not owners:
            unclaimed.append(f"{name} (from {piece}, in {os.path.basename(where)})")
        claimed |= {(ident, piece) for ident in owners}
    if unclaimed:
        sys.exit("notices: linked in, but no component of cmake/notices/ gives its notice:\n  " + "\n  ".join(unclaimed))
    return sorted(claimed, key=lambda c: (ORDER.index(c[0]), c[1]))


def read_linked(path):
    with open(path, encoding="utf-8") as f:
        pairs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    return [ident for ident in ORDER if any(p[0] == ident for p in pairs)]


def notices(kind, idents):
    title, about = HEADERS[kind]
    text = f"{title}\n\n{about}\n"
    if kind == "page":
        text += f"\n{LINKED_IN}{' '.join(idents)}\n"
    for ident in idents:
        text += "\n" + component(ident)["notice"]
    return text


def page_notices(html):
    with open(html, encoding="utf-8") as f:
        page = f.read()
    found = re.search(r"\n<!--\n(" + re.escape(HEADERS["page"][0]) + r"\n.*?)-->\n", page, re.S)
    if not found:
        sys.exit(f"notices: {html} carries no notices")
    return found.group(1)


def page_components(html):
    found = re.search("^" + LINKED_IN + "(.*)$", page_notices(html), re.M)
    return found.group(1).split() if found else []


def write(path, text):
    with open(path + ".new", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(path + ".new", path)


def holders(idents):
    lines = []
    for ident in idents:
        for holder in component(ident)["Copyright"].split("; "):
            holder = re.sub(r"^Copyright (\([cC]\)|©) ", "", holder)
            if holder != "NONE" and holder not in lines:
                lines.append(holder)
    return lines


def debian(linked_path, licence_path, contact, page):
    with open(licence_path, encoding="utf-8") as f:
        licence = f.read()
    ours_holder = re.search(r"Copyright \(c\) ([^\n]+)", licence).group(1)
    terms = re.sub(r"^MIT License\n\n", "", licence)
    terms = re.sub(r"^Copyright[^\n]*\n\n", "", terms).strip("\n")
    terms = "\n".join(" " + line if line else " ." for line in terms.split("\n"))
    with open(os.path.join(HERE, "debian.txt"), encoding="utf-8") as f:
        paragraphs = {p.split("\n", 1)[0][len("License: "):]: p for p in f.read().strip("\n").split("\n\n")}
    used = ["Expat"]
    stanzas = []

    def stanza(files, idents, comment):
        names = ["Expat"] + [component(i)["Debian"] for i in idents]
        names = list(dict.fromkeys(n for name in names for n in name.split(" and ")))
        used.extend(n for n in names if n not in used)
        copyright = "\n ".join([ours_holder] + holders(idents))
        comment = "\n .\n".join(textwrap.fill(part, 72, initial_indent=" ", subsequent_indent=" ")
                                for part in comment.split("\n\n")).lstrip()
        stanzas.append(f"Files: {files}\nCopyright: {copyright}\nLicense: {' and '.join(names)}\nComment: {comment}\n")

    programs = read_linked(linked_path)
    if programs:
        stanza("usr/bin/*", programs, "Each program links in, from its toolchain: "
               + "; ".join(component(i)["Name"] for i in programs) + ". Their licences follow.")
    if page:
        idents = page_components(page)
        stanza("usr/share/velmodb/velmodb.html", idents, "The page is VelmoDB compiled to WebAssembly by Emscripten, "
               "which builds into it: " + "; ".join(component(i)["Name"] for i in idents) + ".\n\n"
               "Emscripten's runtime is available under the MIT licence or the University of Illinois/NCSA "
               "Open Source Licence; VelmoDB takes it under the MIT licence (Expat).")
    missing = [n for n in used if n != "Expat" and n not in paragraphs]
    if missing:
        sys.exit(f"notices: cmake/notices/debian.txt has no paragraph for {', '.join(missing)}")
    text = (f"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nUpstream-Name: VelmoDB\n"
            f"Upstream-Contact: {contact}\n\nFiles: *\nCopyright: {ours_holder}\nLicense: Expat\n")
    for s in stanzas:
        text += "\n" + s
    text += f"\nLicense: Expat\n{terms}\n"
    for name in used[1:]:
        text += "\n" + paragraphs[name] + "\n"
    return text


def main():
    args = sys.argv[1:]
    command, out = args[0], args[1] if len(args) > 1 else None
    if command == "map":
        # A linker that prints its map: the link run, the map kept.
        import subprocess
        with open(out + ".new", "wb") as f:
            status = subprocess.run(args[2:], stdout=f).returncode
        if status != 0:
            sys.exit(status)
        os.replace(out + ".new", out)
    elif command == "linked":
        glue = "--glue" in args
        pairs = linked([a for a in args[2:] if a != "--glue"], glue)
        write(out, "".join(f"{ident}\t{piece}\n" for ident, piece in dict.fromkeys(pairs)))
    elif command == "text":
        kind, linked_path = args[2], args[3]
        text = notices(kind, read_linked(linked_path))
        if "--page" in args:
            text += "\n\n" + page_notices(args[args.index("--page") + 1])
        write(out, text)
    elif command == "page":
        text = notices("page", read_linked(args[2]))
        if "-->" in text:
            sys.exit("notices: a notice would end the comment that holds it")
        with open(args[3], encoding="utf-8") as f:
            page = f.read()
        first = page.index("\n") + 1
        write(out, page[:first] + "<!--\n" + text + "-->\n" + page[first:])
    elif command == "debian":
        page = args[args.index("--page") + 1] if "--page" in args else None
        write(out, debian(args[2], args[3], args[4], page))
    elif command == "components":
        print(" ".join(page_components(args[1])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
