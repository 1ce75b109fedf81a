"""What every browser's cases compare with: the page and the native
programs given on the command line, a fresh work folder, and the native
programs' output for the phrases the cases type.

    SCRIPT VELMODB_HTML NATIVE_BUILD_DIR OUT_DIR"""
import hashlib
import os
import subprocess
import sys
import tempfile

page, native, out = (os.path.abspath(a) for a in sys.argv[1:4])

# The page's own word that it is done: open, nothing in flight, nothing
# waiting for a pause in typing, no build running.
IDLE = ("return document.documentElement.dataset.ready !== undefined && "
        "!document.documentElement.hasAttribute('data-busy') && !document.querySelector('#build[aria-busy]');")

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run_native(program, args, cwd, stdin=None):
    return subprocess.run([os.path.join(native, program), *args], cwd=cwd, input=stdin, capture_output=True)


work = tempfile.mkdtemp(prefix="velmodb-browser-")
downloads = os.path.join(work, "downloads")
os.makedirs(downloads)
os.makedirs(out, exist_ok=True)


def write(name, data):
    """A file of the case's own in the work folder, for the picker or a drop; its path."""
    path = os.path.join(work, name)
    with open(path, "wb" if isinstance(data, bytes) else "w", **({} if isinstance(data, bytes) else {"encoding": "utf-8"})) as f:
        f.write(data)
    return path


def sha(data):
    return hashlib.sha256(data).hexdigest()


def blank(row):
    return row.replace("*", " ")


# Three phrases, one refused, and what the programs make of them natively:
# VelmoLayout's source, its boards as stored, and VelmoDB's database of it.
PHRASES = ("Daily Ritual | Morning tea on the porch!\n"
           "Place | Lake Geneva\n"
           "broken line\n"
           "City | New\u00a0York is big\n")
write("phrases.txt", PHRASES)
laid = run_native("VelmoLayout", ["phrases.txt"], work).stdout
write("pack.vdb", laid)
DESCRIPTION = "Caf\u00e9 \u20ac pack"
# Windows-1252 as the Windows build stores it: the native run gets those bytes.
run_native("VelmoDB", ["pack.vdb", "native.pdb", DESCRIPTION.encode("cp1252")], work)
with open(os.path.join(work, "native.pdb"), "rb") as f:
    native_db = f.read()
_stored = [
    (["**************", "*morning*tea**", "on*the*porch!*", "**************"], "Daily Ritual"),
    (["**************", "*lake*geneva**", "**************", "**************"], "Place"),
    (["**************", "***new*york***", "****is*big****", "**************"], "City"),
]
want = [["\n".join("*" + blank(r[1:13]) + "*" if i in (0, 3) else blank(r) for i, r in enumerate(rows)), cat]
        for rows, cat in _stored]
