#!/usr/bin/python3
"""velmodb.html in a second engine, Debian's firefox-esr, driven through its
Marionette protocol (marionette.py): the main flows that browser.py tries in
depth in chromium. Opened from disk, phrases typed, a database built and
downloaded, the work kept across a reload, a database opened and built
again; the bytes compared with the native programs', and no console error.

    firefox.py VELMODB_HTML NATIVE_BUILD_DIR OUT_DIR

Each case is a function in CASES, run on the page freshly opened. Exits 77
(skipped) where firefox-esr is missing."""
import json
import os
import shutil
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
FIREFOX = shutil.which(os.environ.get("VELMODB_FIREFOX", "firefox-esr"))
if not FIREFOX:
    print("firefox-esr is not installed: skipped")
    sys.exit(77)
if not os.path.exists(sys.argv[1]):
    print(f"{sys.argv[1]} is missing: build the web build first")
    sys.exit(1)

import marionette  # noqa: E402
from fixture import *  # noqa: E402,F401,F403

profile = tempfile.mkdtemp(prefix="profile-", dir=work)
browser = marionette.start(FIREFOX, profile, {
    # Every download saved at once in the work folder, as chromium's are.
    "browser.download.folderList": 2, "browser.download.dir": downloads, "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False, "browser.download.alwaysOpenPanel": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream",
    "browser.shell.checkDefaultBrowser": False, "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False, "app.update.disabledForTesting": True,
    "devtools.console.stdout.content": True,
})
WAIT = 120  # seconds: a bound for a state that never comes, never a delay


def wait_for(script, what):
    """Polls the page until `script` returns true: whether it did within WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if browser.script(script):
            return True
        time.sleep(0.05)
    check(False, f"waited for {what}")
    return False


def idle():
    return wait_for(IDLE, "the page to be idle")


def by_id(name):
    return browser.find(f"#{name}")


def click(name):
    """The control clicked once it is shown and enabled."""
    if wait_for(f"""const e = document.getElementById({json.dumps(name)});
            return !!e && e.checkVisibility() && !e.disabled && e.getAttribute('aria-disabled') !== 'true';""",
                f"#{name} to be shown and enabled"):
        by_id(name).click()


def value_of(name):
    return browser.script(f"return document.getElementById({json.dumps(name)}).value;")


def text_of(name):
    return browser.script(f"return document.getElementById({json.dumps(name)}).textContent;")


def boards():
    return browser.script(
        "return [...document.querySelectorAll('#boards .board')].map(b => [b.dataset.cells, b.dataset.category]);")


def fill(name, value):
    """A field typed afresh, done once it holds the value."""
    browser.call("WebDriver:ElementClear", id=by_id(name).id)
    by_id(name).send_keys(value)
    wait_for(f"return document.getElementById({json.dumps(name)}).value === {json.dumps(value)}",
             f"{name} to hold {value!r}")


def downloaded(name):
    """The bytes of a finished download, which is then removed, so that a later one of the name is not renamed."""
    target = os.path.join(downloads, name)
    deadline = time.monotonic() + WAIT
    # Firefox writes into NAME.part, then renames it over NAME.
    while not (os.path.exists(target) and not any(n.endswith(".part") for n in os.listdir(downloads))):
        if time.monotonic() > deadline:
            check(False, f"waited for the download of {name}: {os.listdir(downloads)}")
            return b""
        time.sleep(0.05)
    with open(target, "rb") as f:
        data = f.read()
    os.remove(target)
    return data


def settled():
    return wait_for(IDLE, "the page to open")


def fresh():
    """Nothing kept, the page opened anew."""
    browser.call("WebDriver:Navigate", url="file://" + page)
    settled()
    browser.script("localStorage.clear(); sessionStorage.clear();")
    browser.call("WebDriver:Refresh")
    settled()


def type_phrases():
    """PHRASES typed into the phrase box, laid out, and their three boards drawn."""
    by_id("phrases").click()
    by_id("phrases").send_keys(PHRASES)
    return wait_for(f"return document.getElementById('phrases').value === {json.dumps(PHRASES)}", "the typed phrases") \
        and idle() and wait_for("return document.querySelectorAll('#boards .board').length === 3", "three boards")


# The page's errors and warnings, its worker's included (an exception, a
# request the policy refused), as the browser's console service holds them.
SCRIPT_ERRORS = """const said = [];
    for (const m of Services.console.getMessageArray() || []) {
      if (!(m instanceof Ci.nsIScriptError) || !/^(file|http|blob):/.test(m.sourceName || '')) continue;
      const warning = m.flags & (Ci.nsIScriptError.warningFlag | Ci.nsIScriptError.infoFlag);
      said.push(`${warning ? 'warning' : 'error'} ${m.category}: ${m.errorMessage} (${m.sourceName}:${m.lineNumber})`);
    }
    return said;"""
# The browser's own experiment loader, which no pref of this Firefox quiets,
# logs that it reached no server; every other console call is the page's.
BROWSER_OWN = ("console.error: RSLoader:",)


def console_calls():
    """The page's calls of console.error, console.warn and console.assert, which this profile has
    Firefox print on its output: read once Firefox has ended, its output then whole."""
    with open(os.path.join(profile, "firefox.log"), encoding="utf-8", errors="replace") as f:
        return [line.rstrip() for line in f if line.startswith(("console.error:", "console.warn:", "console.assert:"))
                and not line.startswith(BROWSER_OWN)]


def opens():
    """The page opens from file:// in Firefox, ready, with nothing in the console."""
    check(browser.call("WebDriver:GetTitle").startswith("VelmoDB"), "the page opens from file://")
    said = browser.script(SCRIPT_ERRORS, chrome=True)
    check(said == [], f"no error as it opens: {said}")


def build_and_download():
    """Phrases typed: VelmoLayout's source and boards; Build: VelmoDB's summary, its database downloaded."""
    if type_phrases():
        check(boards() == want, f"the boards as stored: {boards()}")
    check(value_of("source").encode("cp1252") == laid, "the source is VelmoLayout's")
    fill("description", DESCRIPTION)
    fill("filename", "pack")
    click("build")
    wait_for("return !document.getElementById('download').hidden", "the build")
    summary = text_of("summary")
    check("3 puzzles written." in summary, f"VelmoDB's summary: {summary!r}")
    click("download")
    got = downloaded("pack.pdb")
    check(got == native_db, f"the download is VelmoDB's database ({len(got)} bytes, {sha(got)[:12]})")


def kept_across_reload():
    """The work, reloaded at once after the last keystroke, comes back whole."""
    type_phrases()
    fill("description", DESCRIPTION)
    browser.call("WebDriver:Refresh")
    settled()
    check(value_of("phrases") == PHRASES and value_of("description") == DESCRIPTION and boards() == want,
          f"a reload keeps the phrases, description and boards: {value_of('phrases')!r}, {value_of('description')!r}")
    check("back" in text_of("work-note"), f"the page says the work is back: {text_of('work-note')!r}")


def database_rebuilt():
    """A database opened: VelmoDump's source and the same boards; built again, the same bytes."""
    by_id("open").send_keys(os.path.join(work, "native.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('native.pdb')", "the dump")
    idle()
    dumped = run_native("VelmoDump", ["native.pdb"], work).stdout
    check(value_of("source").encode("cp1252") == dumped and boards() == want,
          "a database opens as VelmoDump's source, and as the same boards")
    check(value_of("description") == DESCRIPTION, f"with its description: {value_of('description')!r}")
    click("build")
    wait_for("return !document.getElementById('download').hidden", "the rebuild")
    click("download")
    check(downloaded("native.pdb") == native_db, "opened and built again: the very same bytes")


CASES = [opens, build_and_download, kept_across_reload, database_rebuilt]

try:
    print(f"     Firefox {browser.script('return Services.appinfo.version', chrome=True)}")
    for case in CASES:
        print(f"---- {case.__name__}")
        fresh()
        try:
            case()
        except Exception:
            traceback.print_exc()
            check(False, f"{case.__name__} ran to its end")
    said = browser.script(SCRIPT_ERRORS, chrome=True)
    check(said == [], f"no error or warning: {said}")
finally:
    browser.quit()
said = console_calls()
check(said == [], f"no console call: {said}")
shutil.rmtree(work, ignore_errors=True)

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("every check passed")
