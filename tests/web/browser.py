#!/usr/bin/python3
"""velmodb.html in a real browser, used as a person uses it: opened from
disk, phrases typed, boards read, a database built and downloaded, files
opened by the picker and by a drop. The bytes it gives are compared with the
native programs'; any network request or console error fails the test.

    browser.py VELMODB_HTML NATIVE_BUILD_DIR OUT_DIR

The cases are in cases_*.py, a file for each part of the page, each case a
function listed in its file's CASES and run on the page freshly opened.
Exits 77 (skipped) where chromium, chromedriver or selenium is missing
(Debian: chromium chromium-driver python3-selenium)."""
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

try:
    import selenium  # noqa: F401
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)
if not chromium.find_chromium() or not __import__("shutil").which("chromedriver"):
    print("chromium or chromedriver is not installed: skipped")
    sys.exit(77)
if not os.path.exists(sys.argv[1]):
    print(f"{sys.argv[1]} is missing: build the web build first")
    sys.exit(1)

from harness import *  # noqa: E402,F401,F403
import harness  # noqa: E402
import cases_phrases, cases_boards, cases_build, cases_files, cases_question, cases_kept, cases_layout  # noqa: E402,E401
import cases_storage  # noqa: E402

AREAS = [cases_phrases, cases_boards, cases_build, cases_files, cases_question, cases_kept, cases_layout, cases_storage]

try:
    # The listener sees what a page's worker asks for, loopback included.
    driver.get("about:blank")
    driver.execute_script("""const code = "fetch('http://127.0.0.1:8765/probe').catch(() => {});";
        new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));""")
    try:
        harness.wait.until(lambda d: any("127.0.0.1:8765/probe" in r for r in requests.seen))
    except Exception:
        pass
    check(any("127.0.0.1:8765/probe" in r for r in requests.seen), "the listener sees a worker's request")
    requests.seen.clear()

    driver.get("file://" + page)
    check(driver.title.startswith("VelmoDB"), "the page opens from file://")
    accessible("as the page opens")
    # Every control has a name a screen reader reads.
    unnamed = driver.execute_script("""
        return [...document.querySelectorAll('input, textarea, select, button')].filter(c =>
          !(c.labels && c.labels.length) && !c.getAttribute('aria-label') && !c.textContent.trim()).map(c => c.id);""")
    check(unnamed == [], f"every control is labelled {unnamed}")

    only = os.environ.get("VELMODB_CASES", "")  # a comma-separated list of case names, while working on them
    for area in AREAS:
        for case in area.CASES:
            if only and case.__name__ not in only.split(","):
                continue
            print(f"---- {area.__name__}.{case.__name__}")
            fresh()
            try:
                case()
            except Exception:
                traceback.print_exc()
                check(False, f"{case.__name__} ran to its end")
            driver.set_window_size(1280, 900)

    # From a web server (the listener serves the file, as any static server
    # would): the same page, working, and nothing else asked for.
    fresh()
    with open(page, "rb") as f:
        requests.files["/velmodb.html"] = f.read()
    driver.get("http://127.0.0.1:8766/velmodb.html")
    check(requests.served == ["GET http://127.0.0.1:8766/velmodb.html HTTP/1.1"], f"served: {requests.served}")
    by_id("phrases").send_keys("Place | Lake Geneva\n")
    if wait_for("return document.getElementById('phrases').value === 'Place | Lake Geneva\\n'", "the typed phrase") \
            and idle() and wait_for("return document.querySelectorAll('#boards .board').length === 1", "a board from the server"):
        check(boards() == [want[1]], "the page works from a web server")

    # Nothing left the machine, and nothing went wrong.
    console = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
    check(console == [], f"no console error: {console}")
    check(requests.from_pages() == [], f"no network request: {requests.from_pages()}")

finally:
    harness.close()

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
if axe_source is None:
    print(f"every other check passed; axe-core is not installed ({AXE or 'VELMODB_AXE unset'}): "
          "the accessibility checks are skipped")
    sys.exit(77)
print("every check passed")
