#!/usr/bin/python3
"""velmodb.html in a real browser, used as a person uses it: opened from
disk, phrases typed, boards read, a database built and downloaded, files
opened by the picker and by a drop. The bytes it gives are compared with the
native programs'; any network request or console error fails the test.

    browser.py VELMODB_HTML NATIVE_BUILD_DIR OUT_DIR

Exits 77 (skipped) where chromium, chromedriver or selenium is missing
(Debian: chromium chromium-driver python3-selenium)."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

page, native, out = (os.path.abspath(a) for a in sys.argv[1:4])
try:
    import selenium  # noqa: F401
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)
if not chromium.find_chromium() or not shutil.which("chromedriver"):
    print("chromium or chromedriver is not installed: skipped")
    sys.exit(77)
if not os.path.exists(page):
    print(f"{page} is missing: build the web build first")
    sys.exit(1)

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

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
requests = chromium.Requests()
driver = chromium.start(downloads, requests)
wait = WebDriverWait(driver, 120, poll_frequency=0.05)
by_id = lambda name: driver.find_element(By.ID, name)  # noqa: E731


def boards():
    return driver.execute_script(
        "return [...document.querySelectorAll('#boards .board')].map(b => [b.dataset.cells, b.dataset.category]);")


def wait_for(script, what):
    try:
        wait.until(lambda d: d.execute_script(script))
        return True
    except Exception:
        check(False, f"waited for {what}")
        return False


def sha(data):
    return hashlib.sha256(data).hexdigest()


def downloaded(name):
    target = os.path.join(downloads, name)
    for _ in range(200):
        if os.path.exists(target) and not os.path.exists(target + ".crdownload"):
            break
        time.sleep(0.05)
    return open(target, "rb").read() if os.path.exists(target) else b""


def value_of(name):
    return driver.execute_script(f"return document.getElementById('{name}').value;")


def paste(name, text):
    """Text arriving at once, as a paste does, then the input event."""
    driver.execute_script("""const a = document.getElementById(arguments[0]);
        a.value = arguments[1]; a.dispatchEvent(new Event('input', {bubbles: true}));""", name, text)


AXE = os.environ.get("VELMODB_AXE", "")
axe_source = open(AXE, encoding="utf-8").read() if AXE and os.path.exists(AXE) else None
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]


def accessible(state):
    """axe-core's WCAG 2.2 AA and best-practice rules on the page as it is, light and dark."""
    if axe_source is None:
        return
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        if not driver.execute_script("return !!window.axe"):
            driver.execute_script(axe_source)
        found = driver.execute_async_script("""const done = arguments[arguments.length - 1];
            axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, resultTypes: ['violations']})
              .then(r => done(r.violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`)),
                    e => done([String(e)]));""", AXE_RULES)
        check(found == [], f"axe-core finds no violation {state}, {scheme}: {found}")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def longest_frame_while(action):
    """The longest gap between animation frames while `action` runs: the page frozen for that long."""
    driver.execute_script("""window.velmoGap = 0; let last = performance.now();
        const tick = (t) => { window.velmoGap = Math.max(window.velmoGap, t - last); last = t;
          if (!window.velmoStop) requestAnimationFrame(tick); };
        window.velmoStop = false; requestAnimationFrame(tick);""")
    action()
    time.sleep(0.3)
    return driver.execute_script("window.velmoStop = true; return window.velmoGap;")


def blank(row):
    return row.replace("*", " ")


try:
    # The listener sees what a page's worker asks for, loopback included.
    driver.get("about:blank")
    driver.execute_script("""const code = "fetch('http://127.0.0.1:8765/probe').catch(() => {});";
        new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));""")
    for _ in range(100):
        if any("127.0.0.1:8765/probe" in r for r in requests.seen):
            break
        time.sleep(0.05)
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

    # 1. Phrases to boards, typed.
    phrases = ("Daily Ritual | Morning tea on the porch!\n"
               "Place | Lake Geneva\n"
               "broken line\n"
               "City | New\u00a0York is big\n")
    area = by_id("phrases")
    area.click()
    area.send_keys(phrases)
    expected = [
        (["**************", "*morning*tea**", "on*the*porch!*", "**************"], "Daily Ritual"),
        (["**************", "*lake*geneva**", "**************", "**************"], "Place"),
        (["**************", "***new*york***", "****is*big****", "**************"], "City"),
    ]
    want = [("\n".join("*" + blank(r[1:13]) + "*" if i in (0, 3) else blank(r) for i, r in enumerate(rows)), cat)
            for rows, cat in expected]
    want = [[cells, cat] for cells, cat in want]
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "three boards"):
        check(boards() == want, f"the boards as stored: {boards()}")
    errors = driver.execute_script(
        "return [...document.querySelectorAll('#phrase-errors button')].map(b => [b.dataset.line, b.textContent]);")
    check(errors == [["3", "Line 3: no '|' between category and phrase: write CATEGORY | PHRASE"]],
          f"VelmoLayout's refusal at its line: {errors}")
    accessible("with a refused phrase")

    # The source is VelmoLayout's, byte for byte.
    with open(os.path.join(work, "phrases.txt"), "w", encoding="utf-8") as f:
        f.write(phrases)
    laid = run_native("VelmoLayout", ["phrases.txt"], work).stdout
    shown = driver.execute_script("return document.getElementById('source').value;")
    check(shown.encode("cp1252") == laid.replace(b"phrases.txt", b"phrases.txt"), "the source is VelmoLayout's")

    # Save phrases and Save source give the author's text as files.
    by_id("save-phrases").click()
    check(downloaded("puzzles.txt") == phrases.encode("utf-8"), "Save phrases gives the phrases in UTF-8")
    by_id("save-source").click()
    check(downloaded("puzzles.vdb") == laid, "Save source gives the source as VelmoDB reads it")

    # The work kept: a reload, and a new tab of the same browser, bring it back.
    driver.refresh()
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards after a reload"):
        check(value_of("phrases") == phrases and boards() == want, "a reload keeps the phrases and their boards")
    check("back" in by_id("work-note").text and by_id("start-afresh").is_displayed(),
          f"the page says the work is back: {by_id('work-note').text!r}")
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get("file://" + page)
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards in a new tab"):
        check(value_of("phrases") == phrases, "a new tab brings the phrases back")
    driver.close()
    driver.switch_to.window(first_tab)

    # A line still being typed is not refused at every pause; once the caret leaves it, it is.
    area = by_id("phrases")
    driver.execute_script("const a = document.getElementById('phrases'); a.focus();"
                          "a.setSelectionRange(a.value.length, a.value.length);")
    area.send_keys("Still typing")
    time.sleep(1.0)
    refused_lines = lambda: driver.execute_script(  # noqa: E731
        "return [...document.querySelectorAll('#phrase-errors button')].map(b => b.dataset.line);")
    check(refused_lines() == ["3"], f"the line being typed is not refused yet: {refused_lines()}")
    area.send_keys(Keys.ENTER)
    wait_for("return [...document.querySelectorAll('#phrase-errors button')].some(b => b.dataset.line === '5')",
             "the refusal once the line is left")
    paste("phrases", phrases)
    wait_for("return document.querySelectorAll('#phrase-errors button').length === 1", "the phrases as before")

    # 3. Build and download: the bytes VelmoDB writes natively.
    with open(os.path.join(work, "pack.vdb"), "wb") as f:
        f.write(laid)
    description = "Caf\u00e9 \u20ac pack"
    for name, value in (("description", description), ("filename", "pack")):
        field = by_id(name)
        field.clear()
        field.send_keys(value)
    by_id("build").click()
    wait_for("return document.getElementById('summary').textContent.includes('puzzles written')", "the summary")
    summary = by_id("summary").text
    check("3 puzzles written." in summary and "- 75 bytes each." in summary, f"VelmoDB's summary: {summary!r}")
    link = by_id("download")
    check(link.get_attribute("download") == "pack.pdb", "the download is named pack.pdb")
    link.click()
    target = os.path.join(downloads, "pack.pdb")
    for _ in range(200):
        if os.path.exists(target) and not os.path.exists(target + ".crdownload"):
            break
        time.sleep(0.05)
    # Windows-1252 as the Windows build stores it: the native run gets those bytes.
    run_native("VelmoDB", ["pack.vdb", "native.pdb", description.encode("cp1252")], work)
    with open(os.path.join(work, "native.pdb"), "rb") as f:
        native_db = f.read()
    got = open(target, "rb").read() if os.path.exists(target) else b""
    check(sha(got) == sha(native_db), f"the download is VelmoDB's database ({len(got)} bytes)")

    # 7. Screenshots of the page with three puzzles built, light and dark, narrow and wide.
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        for width in (320, 360, 1920):
            driver.set_window_size(width, 1100)
            driver.execute_script("window.scrollTo(0, 0);")
            time.sleep(0.3)
            overflow = driver.execute_script("return document.documentElement.scrollWidth > "
                                             "document.documentElement.clientWidth;")
            check(not overflow, f"no sideways scrolling at {width} px")
            small = driver.execute_script("""return [...document.querySelectorAll('button, input, select, a[href]')]
                .filter(e => e.offsetParent !== null).map(e => [e.id || e.textContent.slice(0, 20), e.getBoundingClientRect()])
                .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => `${n} ${r.width.toFixed(0)}x${r.height.toFixed(0)}`);""")
            check(small == [], f"every target at least 24 x 24 px at {width} px: {small}")
            driver.save_screenshot(os.path.join(out, f"velmodb-{scheme}-{width}.png"))
    print(f"     screenshots in {out}")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    driver.set_window_size(1280, 900)

    # The description's rule as it is typed: its three reasons, and the count.
    for typed, said in (("", "Empty: the handheld needs a name of 1 to 31 characters."),
                        ("x" * 32, "32 characters: at most 31 fit the handheld's name."),
                        ("Fun \U0001F600", "'\U0001F600' is not in the handheld's character set (Windows-1252): write another character."),
                        ("Caf\u00e9 \u20ac pack", "11 of 31 characters.")):
        paste("description", typed)
        check(by_id("description-note").text == said, f"the description {typed!r}: {by_id('description-note').text!r}")

    # An invalid description: VelmoDB's own message, no download.
    field = by_id("description")
    field.clear()
    field.send_keys("Zagadka \u0417")
    by_id("build").click()
    wait_for("return document.getElementById('summary').textContent.includes('Description is invalid.')",
             "the invalid description")
    check(not link.is_displayed(), "no download for an invalid description")

    # Build at once after a paste builds the pasted phrases; an edit withdraws the download.
    field = by_id("description")
    field.clear()
    field.send_keys("Pasted")
    paste("phrases", "Place | Lake Geneva\nCity | Rome\n")
    by_id("build").click()
    wait_for("return document.getElementById('summary').textContent.includes('puzzles written')", "the pasted build")
    check("2 puzzles written." in by_id("summary").text, f"Build waits for the paste: {by_id('summary').text!r}")
    check(link.is_displayed(), "the pasted build offers its database")
    by_id("phrases").send_keys("Sea | North Sea\n")
    check(not link.is_displayed() and by_id("summary").text == "", "an edit withdraws the download and the summary")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the third phrase's board")
    # Clearing the phrases removes exactly their puzzles.
    paste("phrases", "")
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "no board without phrases")
    check(value_of("source") == "", "no phrase, no source")

    # 2. A source with a mistake, opened by the picker: the diagnostics, and
    # choosing one puts the cursor on its line and column.
    mistake = laid.replace(b"2*lake*geneva**", b"2*lake*geneva*", 1)
    with open(os.path.join(work, "mistake.vdb"), "wb") as f:
        f.write(mistake)
    by_id("open").send_keys(os.path.join(work, "mistake.vdb"))
    native_check = run_native("VelmoCheck", ["mistake.vdb"], work).stdout.decode("cp1252").splitlines()
    wait_for("return document.querySelectorAll('#diagnostics li').length > 0", "the diagnostics")
    listed = driver.execute_script("""return [...document.querySelectorAll('#diagnostics li')].map(li =>
        [li.dataset.line, li.dataset.column, li.dataset.severity, li.textContent]);""")
    expect = []
    for line in native_check:
        _, l, c, rest = line.split(":", 3)
        severity, text = rest.strip().split(": ", 1)
        expect.append([l, c, severity, f"{l}:{c} {severity} {text}"])
    check(listed == expect, f"VelmoCheck's diagnostics: {listed}")
    driver.find_element(By.CSS_SELECTOR, "#diagnostics button").click()
    caret = driver.execute_script("""const s = document.getElementById('source');
        const before = s.value.slice(0, s.selectionStart).split('\\n');
        return [document.activeElement.id, before.length, before[before.length - 1].length + 1];""")
    check(caret == ["source", int(expect[0][0]), int(expect[0][1])], f"the cursor at the diagnostic: {caret}")

    # A build that stops at the invalid line says so, and its database is marked partial.
    field = by_id("description")
    field.clear()
    field.send_keys("Partial")
    by_id("build").click()
    wait_for("return document.getElementById('summary').textContent.includes('stopped at')", "the stopped build")
    line = expect[0][0]
    check(f"VelmoDB stopped at line {line}" in by_id("summary").text and f"Invalid line length on line {line}!"
          in by_id("summary").text, f"the stopped build says where: {by_id('summary').text!r}")
    check("partial" in link.text and link.get_attribute("download") == "mistake.pdb", f"marked partial: {link.text!r}")
    accessible("after a build with diagnostics")
    run_native("VelmoDB", ["mistake.vdb", "partial.pdb", "Partial"], work)
    link.click()
    check(downloaded("mistake.pdb") == open(os.path.join(work, "partial.pdb"), "rb").read(),
          "the partial database is VelmoDB's")

    # An opened source is kept when a phrase is typed: the page asks, and keeping it keeps everything.
    opened = value_of("source")
    opened_boards = boards()
    by_id("phrases").send_keys("Sea | North Sea")
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    check(value_of("source") == opened and boards() == opened_boards,
          f"typing a phrase leaves the opened source as it was ({len(opened_boards)} boards)")
    by_id("keep-source").click()
    check(not by_id("replace-ask").is_displayed() and value_of("source") == opened, "keeping the source keeps it")
    by_id("phrases").send_keys(" and more")
    wait_for("return !document.getElementById('replace-ask').hidden", "the question again")
    by_id("replace-source").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board")
    check(value_of("source").startswith("// phrases.txt:1: North Sea and more"), "replacing lays the phrases out")
    paste("phrases", "")
    # Nor does opening a phrase file replace an opened source unasked.
    with open(os.path.join(work, "again.vdb"), "wb") as f:
        f.write(mistake)
    by_id("open").send_keys(os.path.join(work, "again.vdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('again.vdb as puzzle source')",
             "the source opened again")
    with open(os.path.join(work, "words.txt"), "w", encoding="utf-8") as f:
        f.write("Sea | North Sea\n")
    by_id("open").send_keys(os.path.join(work, "words.txt"))
    wait_for("return !document.getElementById('replace-ask').hidden", "the question for a phrase file")
    check(value_of("source").encode("cp1252") == mistake, "an opened phrase file leaves the opened source as it was")
    by_id("replace-source").click()
    wait_for("return document.getElementById('source').value.includes('North Sea')", "the phrase file's puzzle")
    paste("phrases", "")

    # What is not text is refused, and nothing the author has changes, the file name included;
    # the page never freezes meanwhile.
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return document.getElementById('source').value.includes('Lake Geneva')", "the phrase's source")
    kept = (value_of("phrases"), value_of("source"), value_of("filename"), value_of("description"))
    rng = __import__("random").Random(7)
    photo = b"\x89PNG\r\n\x1a\n" + bytes(rng.getrandbits(8) for _ in range(500_000))
    for name, size in (("photo.png", None), ("noise.txt", 5 << 20), ("noise.vdb", 50 << 20)):
        with open(os.path.join(work, name), "wb") as f:
            f.write(photo if size is None else os.urandom(size))
        gap = longest_frame_while(lambda: by_id("open").send_keys(os.path.join(work, name)) or wait_for(
            f"return document.getElementById('open-message').textContent.includes('{name} is not opened')",
            f"{name} refused"))
        now = (value_of("phrases"), value_of("source"), value_of("filename"), value_of("description"))
        check(now == kept, f"{name} changes nothing {[(a[:40], b[:40]) for a, b in zip(kept, now) if a != b]}")
        check(gap < 1000, f"no frame longer than a second while {name} is refused ({gap:.0f} ms)")
    # Phrases saved as Windows-1252: VelmoLayout's own word on their bytes, and nothing changes.
    with open(os.path.join(work, "latin.txt"), "wb") as f:
        f.write("People | \u00dcber Caf\u00e9\n".encode("cp1252"))
    by_id("open").send_keys(os.path.join(work, "latin.txt"))
    wait_for("return document.getElementById('open-message').textContent.includes('latin.txt is not opened')",
             "the Windows-1252 phrases refused")
    said = by_id("open-message").text
    check("latin.txt:1: error: invalid UTF-8 in the phrase at column 10 (byte 0xDC); save the file as UTF-8" in said,
          f"VelmoLayout says how to save the phrases: {said!r}")
    now = (value_of("phrases"), value_of("source"), value_of("filename"), value_of("description"))
    check(now == kept, "and nothing changes")

    # A word list of 100,000 lines without categories: the refusals capped as the diagnostics are.
    paste("phrases", "".join(f"word{i}\n" for i in range(100_000)))
    wait_for("return document.getElementById('phrase-errors').children.length > 0", "the refusals")
    listed = driver.execute_script("const e = document.getElementById('phrase-errors'); "
                                   "return [e.children.length, e.lastElementChild.textContent];")
    check(listed == [1001, "100000 lines refused; the first 1000 are listed."], f"the refusals capped: {listed}")
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return document.getElementById('phrase-errors').children.length === 0", "no refusal")

    # A file name no file system takes is shortened, and the download saves.
    by_id("filename").clear()
    by_id("filename").send_keys("n" * 300)
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the long-named build")
    check(link.get_attribute("download") == "n" * 120 + ".pdb" and "shortened to 120" in by_id("summary").text,
          f"the file name shortened: {len(link.get_attribute('download'))} characters")
    link.click()
    check(len(downloaded("n" * 120 + ".pdb")) == 96 + 83, "and the database saved")

    # 4. A database opened: VelmoDump's source and its boards.
    by_id("open").send_keys(os.path.join(work, "native.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('native.pdb')", "the dump")
    dumped = run_native("VelmoDump", ["native.pdb"], work).stdout
    shown = driver.execute_script("return document.getElementById('source').value;")
    check(shown.encode("cp1252") == dumped, "a database opens as VelmoDump's source")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the dumped boards")
    check(boards() == want, "and as the same boards")
    # A file VelmoDump refuses: its message.
    with open(os.path.join(work, "junk.pdb"), "wb") as f:
        f.write(b"not a database")
    by_id("open").send_keys(os.path.join(work, "junk.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('junk.pdb')", "the refusal")
    said = driver.execute_script("return document.getElementById('open-message').textContent;")
    check(said == "ERROR:  junk.pdb is no puzzle database: the file is too short for a database header!",
          f"VelmoDump's refusal: {said!r}")

    # A source whose lines end in a return alone is shown as VelmoDB reads it: kept from
    # edits until converted, and then read as the text area shows it.
    with open(os.path.join(work, "returns.vdb"), "wb") as f:
        f.write(laid.replace(b"\n", b"\r"))
    by_id("open").send_keys(os.path.join(work, "returns.vdb"))
    wait_for("return !document.getElementById('convert-returns').hidden", "the returns flagged")
    check(by_id("source").get_attribute("readonly") is not None and "carriage return" in by_id("source-note").text,
          "a source of lone returns is flagged and kept from edits")
    check(wait_for("return document.getElementById('diagnostics-count').textContent !== '' && "
                   "document.querySelectorAll('#boards .board').length === 0", "no board"),
          "and built as VelmoDB reads it: no puzzle")
    by_id("convert-returns").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the converted boards")
    check(by_id("source").get_attribute("readonly") is None, "converted, it can be edited")

    # A character the handheld lacks, typed into the source: an error at its line and
    # column, although the bytes it becomes pass natively as a row of 14.
    typed = "1**************\n2**Morning*Te\u03a9\n3*On The Porch!\n4**************\n5Daily Ritual\n"
    by_id("source").clear()
    by_id("source").send_keys(typed)
    wait_for("return document.querySelectorAll('#diagnostics li').length > 0", "the typed character's error")
    first = driver.execute_script("""const li = document.querySelector('#diagnostics li');
        return [li.dataset.line, li.dataset.column, li.dataset.severity, li.textContent];""")
    check(first[:3] == ["2", "14", "error"] and "'\u03a9' (U+03A9) has no cell on the handheld" in first[3],
          f"the typed character diagnosed: {first}")
    with open(os.path.join(work, "omega.vdb"), "wb") as f:
        f.write(typed.encode("utf-8"))
    check(run_native("VelmoCheck", ["omega.vdb"], work).returncode == 0, "which the native check, on its bytes, passes")

    # 60 diagnostics are one Tab stop on the way from the source to Build, the arrow keys
    # move within them; paging to the last page keeps the focus on a control.
    by_id("source").clear()
    by_id("source").send_keys("".join(f"// {i}\n7\n" for i in range(60)))
    wait_for("return document.querySelectorAll('#diagnostics li').length === 60", "60 diagnostics")
    by_id("source").click()
    presses = 0
    while driver.execute_script("return document.activeElement.id") != "build" and presses < 100:
        driver.switch_to.active_element.send_keys(Keys.TAB)
        presses += 1
    check(presses <= 8, f"{presses} Tab presses from the source to Build past 60 diagnostics")
    first_button = driver.find_element(By.CSS_SELECTOR, "#diagnostics button")
    first_button.send_keys(Keys.END)
    at = driver.execute_script("const b = [...document.querySelectorAll('#diagnostics button')];"
                               "return b.indexOf(document.activeElement);")
    check(at == 59, f"End moves to the last diagnostic ({at})")
    by_id("source").clear()
    by_id("source").send_keys("".join(f"1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Cat {i}\n"
                                      for i in range(30)))
    wait_for("return /of 30$/.test(document.getElementById('boards-range').textContent)", "30 boards")
    by_id("boards-next").send_keys(Keys.ENTER)
    check(driver.execute_script("return document.activeElement.id") == "boards-previous",
          "at the last page the focus is on Previous")

    # A database whose name the handheld's character set spells: the description comes back,
    # and building it again unchanged gives the very same bytes.
    name = "R\u00e4tsel f\u00fcr M\u00fc\u00dfigg\u00e4nger"
    run_native("VelmoDB", ["pack.vdb", "raetsel.pdb", name.encode("cp1252")], work)
    original = open(os.path.join(work, "raetsel.pdb"), "rb").read()
    by_id("open").send_keys(os.path.join(work, "raetsel.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('raetsel.pdb')", "the Rätsel dump")
    check(value_of("description") == name, f"the description comes back: {value_of('description')!r}")
    check(name in by_id("open-message").text, f"the name shown as the handheld shows it: {by_id('open-message').text!r}")
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the rebuilt database")
    link.click()
    check(downloaded("raetsel.pdb") == original, "opened and built again, the same bytes")

    # 5. A pack of 65534 puzzles, dropped on the page.
    big = []
    for i in range(65534):
        word = "".join(chr(97 + (i // 26 ** k) % 26) for k in range(4))
        big.append(f"// {i}\n1**************\n2***{word}*{word}**\n3*On The Porch!\n4**************\n5Cat {i}\n")
    with open(os.path.join(work, "big.vdb"), "w", encoding="ascii") as f:
        f.write("".join(big))
    driver.execute_script("""const i = document.createElement('input');
        i.type = 'file'; i.id = 'drop-source'; i.hidden = true; document.body.append(i);""")
    by_id("drop-source").send_keys(os.path.join(work, "big.vdb"))
    started = time.time()
    driver.execute_script("""const dt = new DataTransfer();
        dt.items.add(document.getElementById('drop-source').files[0]);
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""")
    wait_for("return /of 65534$/.test(document.getElementById('boards-range').textContent)", "65534 boards")
    check(len(boards()) == 24, "only a page of boards is drawn")
    by_id("description").clear()
    by_id("description").send_keys("Big pack")
    by_id("build").click()
    wait_for("return document.getElementById('summary').textContent.includes('65534 puzzles written.')",
             "the big summary")
    print(f"     65534 puzzles opened, checked, drawn and built in {time.time() - started:.1f} s")
    # The page stayed responsive meanwhile: the work ran in the worker.
    by_id("boards-next").send_keys(Keys.ENTER)
    check(by_id("boards-range").text == "Puzzles 25 to 48 of 65534", "the next page, by keyboard")

    # Starting afresh clears the work and what the browser keeps of it.
    by_id("start-afresh").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "a fresh page")
    check(value_of("phrases") == "" and value_of("source") == "" and by_id("bring-back").is_displayed(),
          "starting afresh clears the work, and offers it back")
    driver.refresh()
    wait_for("return document.readyState === 'complete'", "the reload")
    time.sleep(0.5)
    check(value_of("phrases") == "" and by_id("work-note").text == "", "after starting afresh, nothing comes back")
    # From a web server (the listener serves the file, as any static server
    # would): the same page, working, and nothing else asked for.
    with open(page, "rb") as f:
        requests.files["/velmodb.html"] = f.read()
    driver.get("http://127.0.0.1:8766/velmodb.html")
    check(requests.served == ["GET http://127.0.0.1:8766/velmodb.html HTTP/1.1"], f"served: {requests.served}")
    by_id("phrases").send_keys("Place | Lake Geneva\n")
    if wait_for("return document.querySelectorAll('#boards .board').length === 1", "a board from the server"):
        check(boards() == [want[1]], "the page works from a web server")

    # 6. Nothing left the machine, and nothing went wrong.
    console = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
    check(console == [], f"no console error: {console}")
    check(requests.from_pages() == [], f"no network request: {requests.from_pages()}")

finally:
    driver.quit()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
if axe_source is None:
    print(f"every other check passed; axe-core is not installed ({AXE or 'VELMODB_AXE unset'}): "
          "the accessibility checks are skipped")
    sys.exit(77)
print("every check passed")
