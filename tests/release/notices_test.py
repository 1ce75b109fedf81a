#!/usr/bin/env python3
"""The notices derived from link maps (cmake/notices.py): each piece of
code of others found in a map brings its component's notice, this build's
own code brings none, and a piece no component claims stops the build."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTICES = os.path.join(ROOT, "cmake", "notices.py")
sys.path.insert(0, os.path.join(ROOT, "cmake"))
import notices  # noqa: E402

MINGW = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib"
# As GNU ld writes them: the objects it loads, the archive members it takes
# and why, and this build's objects and LTO partitions.
WINDOWS_MAP = f"""Archive member included to satisfy reference by file (symbol)

{MINGW}/libmingwex.a(lib64_libmingwex_a-mingw_pformat.o)
                              {MINGW}/libmingwex.a(lib64_libmingwex_a-mingw_vfprintf.o) (__mingw_pformat)
{MINGW}/libmingwex.a(lib64_libmingwex_a-gdtoa.o)
                              {MINGW}/libmingwex.a(lib64_libmingwex_a-mingw_pformat.o) (__gdtoa)
{MINGW}/libpthread.a(libwinpthread_la-mutex.o)
                              /tmp/ccX.ltrans0.ltrans.o (pthread_mutex_lock)
libvelmo_core.a(board.cpp.obj)
                              CMakeFiles/VelmoLayout.dir/objects.a(VELMOLAYOUT.cpp.obj) (velmo::Board)

LOAD {MINGW}/crt2.o
LOAD /usr/lib/gcc/x86_64-w64-mingw32/12-posix/crtbegin.o
LOAD /tmp/ccX.ltrans0.ltrans.o
LOAD CMakeFiles/VelmoLayout.dir/objects.a
LOAD {MINGW}/libkernel32.a
"""
# As wasm-ld prints it: each piece before the symbols it gives.
PAGE_MAP = """    Addr      Off     Size Out     In      Symbol
       -      390        5         <internal>:(__wasm_call_ctors)
       -      395      5e7         CMakeFiles/VelmoDump_page.dir/src/VELMODUMP.cpp.o:(main)
       -      9d1       b0         libvelmo_core.a(fileid_posix.cpp.o):(_ZN5velmo4IdOfEP8_IO_FILE)
       -     1a00       40         /usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libc.a(fputs.o):(fputs)
       -     1b00       40         /usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libc++abi-noexcept.a(cxa_handlers.o):(x)
"""


class Derived(unittest.TestCase):
    def derive(self, text, *flags):
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "program.map"), "w") as f:
                f.write(text)
            out = os.path.join(work, "linked.txt")
            run = subprocess.run([sys.executable, NOTICES, "linked", out, *flags, os.path.join(work, "program.map")],
                                 capture_output=True, text=True)
            listed = ""
            if run.returncode == 0:
                with open(out) as f:
                    listed = f.read()
            return run, listed

    def test_each_map_brings_its_components_and_none_of_ours(self):
        for name, text, flags, want in (
                ("windows", WINDOWS_MAP, (), ["gcc-runtime", "mingw-w64-runtime", "gdtoa", "mingw-printf", "winpthreads"]),
                ("page", PAGE_MAP, ("--glue",), ["emscripten-runtime", "musl", "llvm-runtime"])):
            with self.subTest(name):
                run, listed = self.derive(text, *flags)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = [line.split("\t") for line in listed.splitlines()]
                self.assertEqual(list(dict.fromkeys(ident for ident, _ in lines)), want)
                self.assertFalse([p for _, p in lines if "velmo" in p.lower() or "ltrans" in p], listed)

    def test_a_piece_without_a_notice_stops_the_build(self):
        run, _ = self.derive(WINDOWS_MAP + f"{MINGW}/libz.a(deflate.o)\n")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("libz.a(deflate.o)", run.stderr)
        self.assertNotIn("gdtoa", run.stderr)

    def test_the_notices_of_gdtoa_and_printf_are_shipped(self):
        text = notices.notices("windows", ["gdtoa", "mingw-printf"])
        for words in ("The author of this software is David M. Gay.", "Lucent Technologies",
                      "permission notice and warranty disclaimer appear in supporting", "Keith Marshall"):
            self.assertIn(words, text)

    def test_every_component_is_whole(self):
        files = {name[:-4] for name in os.listdir(os.path.join(ROOT, "cmake", "notices"))
                 if name.endswith(".txt") and name != "debian.txt"}
        self.assertEqual(files, set(notices.ORDER))
        for ident in notices.ORDER:
            with self.subTest(ident):
                c = notices.component(ident)
                for field in ("Name", "Links", "SPDX", "Copyright", "Debian"):
                    self.assertTrue(c.get(field), field)
                self.assertNotIn("-->", c["notice"])  # the page's comment holds it


if __name__ == "__main__":
    unittest.main()
